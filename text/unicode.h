// UTF-8 and UTF-16 conversions for description files and the console.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Strict UTF-8 to UTF-16; nullopt if any sequence is malformed.
std::optional<std::u16string> DecodeUtf8Strict(std::string_view bytes);
// The same for text that is not all ASCII; nullopt for all-ASCII text too.
std::optional<std::u16string> DecodeNonAsciiUtf8(std::string_view bytes);

// UTF-8 to UTF-16 where each malformed byte becomes U+FFFD.
std::u16string DecodeUtf8Lenient(std::string_view bytes);

// UTF-16 (pairs combined) to UTF-8; a lone surrogate becomes U+FFFD.
std::string EncodeUtf8(std::u16string_view text);

// The decimal digits of a number, as UTF-16 text.
std::u16string DecimalText(int64_t n);
