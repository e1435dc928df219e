// The quotes a typed path may stand in: the ASCII double quote, and the
// Chinese input method's “…” and ‘…’, as GBK or as UTF-8 bytes (however the
// console or the locale gives them). One home for both prompts.
#pragma once

#include <optional>
#include <string_view>

struct PathQuote {
  std::string_view open, close;
  bool gbk;  // close is looked for at GBK character boundaries
};

inline constexpr PathQuote kPathQuotes[] = {
    {"\"", "\"", false},
    {"\xA1\xB0", "\xA1\xB1", true},           // “ ” in GBK
    {"\xA1\xAE", "\xA1\xAF", true},           // ‘ ’ in GBK
    {"\xE2\x80\x9C", "\xE2\x80\x9D", false},  // “ ” in UTF-8
    {"\xE2\x80\x98", "\xE2\x80\x99", false},  // ‘ ’ in UTF-8
};

// The quote `text` is exactly the opening of, if any.
const PathQuote* OpeningQuote(std::string_view text);
// Whether `text` ends with the quote's closing one (a whole character of it).
bool EndsWithClosingQuote(std::string_view text, const PathQuote& quote);
// The path within a pair of quotes around all of it; nullopt when it has none.
std::optional<std::string_view> WithoutPathQuotes(std::string_view path);
