// Reading a command's input as a description or as a compiled level, with
// the fault said on the error stream in the tools' own words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "compiled/level_reader.h"
#include "description/read_description.h"
#include "lvbtool/tool_io.h"

// Reads the level a description describes; false when it does not compile,
// the compiler's message said on the key's line.
bool DescribeLevel(ToolIo& io, const std::string& path, const DescriptionFile& file, DescribedLevel& level);

class DescriptionStream;
// Streams `path` (standard input for "-") into `into`; false when it cannot
// be read or is a compiled level, said in words.
bool StreamDescription(ToolIo& io, const std::string& path, DescriptionStream& into);

// Reads `path` (standard input for "-") once, in chunks, and the level it
// describes; false when it cannot be read, is a compiled level or does not
// compile, each said in words.
bool CompileDescription(ToolIo& io, const std::string& path, DescribedLevel& level);

// The compiled level in `bytes`, as far as it reads; nullopt when it cannot
// be read at all, with where and why.
std::optional<CompiledLevel> LevelFromBytes(ToolIo& io, const std::string& path, std::string_view bytes);
