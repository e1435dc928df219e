// What a compiled level holds, for people (text) and programs (JSON).
#pragma once

#include <string>

#include "compiled/level_reader.h"

// Readable text; the caller shows it in the console's encoding.
std::u16string DumpText(const CompiledLevel& level);

// JSON in UTF-8; its shape is documented in docs/lvbtool.md.
std::string DumpJson(const CompiledLevel& level);

// "2024-01-28T00:41:36Z" for seconds since 1970 (UTC).
std::string UtcDate(uint32_t seconds);
