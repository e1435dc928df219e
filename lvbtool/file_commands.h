// The commands that read a description or a compiled level: compile, dump, decompile, lint.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lvbtool/invocation.h"

int RunCompile(const Invocation& call, ToolIo& io);
int RunDump(const Invocation& call, ToolIo& io);
int RunDecompile(const Invocation& call, ToolIo& io);
int RunLint(const Invocation& call, ToolIo& io);

// Seconds as a 32-bit time stamp holds them: 0 to 4294967295, digits only
// (--timestamp, SOURCE_DATE_EPOCH, the page's ?timestamp=).
std::optional<uint32_t> TimeStamp(std::string_view text);
