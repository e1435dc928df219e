// What a compiled level holds, for people (text) and programs (JSON).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "compiled/level_reader.h"
#include "report/texts.h"

// Output is handed over a piece at a time, so that a dump of a file of
// millions of blocks never stands whole in memory.
using TextSink = std::function<void(std::u16string_view)>;
using ByteSink = std::function<void(std::string_view)>;

// Readable text, as far as the file could be read, then what is wrong with
// it; the caller shows it in the console's encoding. Texts from the file have
// their control characters written out.
void DumpText(const CompiledLevel& level, const TextSink& write, Language language = Language::kChinese);

// JSON in UTF-8; its shape is documented in docs/lvbtool.md.
void DumpJson(const CompiledLevel& level, const ByteSink& write);

// What is wrong with a level that is not intact, in one line: where the
// reading stopped and why, or that the checksum does not fit.
std::u16string DamageSummary(const CompiledLevel& level, Language language = Language::kChinese);

// The same, whole.
std::u16string DumpText(const CompiledLevel& level, Language language = Language::kChinese);
std::string DumpJson(const CompiledLevel& level);

// "2024-01-28T00:41:36Z" for seconds since 1970 (UTC).
std::string UtcDate(uint32_t seconds);
