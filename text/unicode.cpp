/*
 * Converts between UTF-8 and UTF-16. Both decoders take one sequence at a time from DecodeOne and
 * write its units through PutUtf16 into a BlockWriter; they differ in what a malformed sequence
 * does, which ends the strict one with nullopt and gives the lenient one U+FFFD. The strict entry
 * points first measure the ASCII prefix, which is copied without decoding. EncodeUtf8 goes the
 * other way and joins surrogate pairs itself.
 */
#include "text/unicode.h"

#include <cstdint>

#include "text/block_writer.h"

namespace {

// Decodes one sequence at `i`; returns its length, or 0 if it is malformed.
size_t DecodeOne(std::string_view s, size_t i, char32_t& cp) {
  // `cp` may be written even when the result is 0, so callers use it only after a nonzero length.
  // `i` must be below s.size().
  const auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  // Three bytes, as Chinese text is written, taken on their own.
  if ((b0 & 0xF0) == 0xE0) {
    if (s.size() - i < 3) return 0;
    const auto b1 = static_cast<uint8_t>(s[i + 1]), b2 = static_cast<uint8_t>(s[i + 2]);
    if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
    cp = static_cast<char32_t>((b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F));
    // Rejects overlong forms and surrogates: E0 80 80 would give 0, and ED A0 80 would give D800.
    return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? 3 : 0;
  }
  size_t n;
  char32_t min;
  // C0 and C1 are left out since they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, min = 0x80, cp = b0 & 0x1F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b & 0x3F);
  }
  // F4 can still lead past the last code point: F4 90 80 80 would be 110000.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// The UTF-16 of one code point, written at `out`; returns how many units (1 or 2).
size_t PutUtf16(char16_t* out, char32_t cp) {
  if (cp < 0x10000) {
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  // U+1F3AE leaves F3AE: its upper ten bits 3C give D83C and its lower ten bits 3AE give DFAE.
  cp -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

size_t AsciiPrefix(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size() && static_cast<uint8_t>(bytes[i]) < 0x80) ++i;
  return i;
}

// The bytes before `i` are ASCII.
std::optional<std::u16string> DecodeFrom(std::string_view bytes, size_t i) {
  // Text of another code page fails at its first non-ASCII character,
  // before room is made for all of it.
  char32_t cp;
  if (i < bytes.size() && DecodeOne(bytes, i, cp) == 0) return std::nullopt;
  std::u16string out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(i));
  // Enough for any input, as no sequence gives more units than it has bytes: four bytes give two
  // units, shorter ones give one.
  out.reserve(bytes.size());
  BlockWriter<char16_t> writer(out);
  while (i < bytes.size()) {
    const size_t n = DecodeOne(bytes, i, cp);
    if (n == 0) return std::nullopt;
    // Room is asked for two units before the length is known; Wrote then takes the count really
    // used.
    writer.Wrote(PutUtf16(writer.Room(2), cp));
    i += n;
  }
  writer.Flush();
  return out;
}

}  // namespace

std::optional<std::u16string> DecodeUtf8Strict(std::string_view bytes) { return DecodeFrom(bytes, AsciiPrefix(bytes)); }

std::optional<std::u16string> DecodeNonAsciiUtf8(std::string_view bytes) {
  const size_t ascii = AsciiPrefix(bytes);
  // Empty text ends here too, its prefix of 0 being its whole size.
  if (ascii == bytes.size()) return std::nullopt;
  return DecodeFrom(bytes, ascii);
}

std::u16string DecodeUtf8Lenient(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  BlockWriter<char16_t> writer(out);
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp;
    const size_t n = DecodeOne(bytes, i, cp);
    writer.Wrote(PutUtf16(writer.Room(2), n == 0 ? U'\uFFFD' : cp));
    // Moving on by one byte after a failure lets a valid sequence right behind a bad byte still be
    // read; a cut-off E4 B8 gives two U+FFFD.
    i += n == 0 ? 1 : n;
  }
  writer.Flush();
  return out;
}

std::string EncodeUtf8(std::u16string_view text) {
  std::string out;
  // Three bytes a unit is the upper bound: a surrogate pair takes four bytes for its two units.
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A high surrogate counts as half of a pair only with a low one right after it; otherwise the
    // next branch replaces it and the following unit is read on its own.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string DecimalText(int64_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}
