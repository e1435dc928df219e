/*
 * Prepares text for a terminal: two functions copy their input and spell out control characters in
 * hex, one for UTF-16 units and one for bytes, and a third counts the columns a text takes.
 * IsControlUnit decides for both copies, though the byte version applies it to ASCII only.
 */
#include "text/visible_text.h"

std::u16string VisibleText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t u : text) {
    if (!IsControlUnit(u)) {
      out.push_back(u);
      continue;
    }
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    out += u < 0x80 ? u"\\x" : u"\\u00";
    out.push_back(kDigits[u >> 4]);
    out.push_back(kDigits[u & 0xF]);
  }
  return out;
}

std::string VisibleBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes from 80 up must be let through first: IsControlUnit would take 85, the middle byte of
    // 关 in UTF-8 (E5 85 B3), for a C1 control.
    if (b >= 0x80 || !IsControlUnit(b)) {
      out.push_back(c);
      continue;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

size_t DisplayWidth(std::u16string_view text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // A high surrogate in last place has no unit to join and counts as one column.
    const bool pair = u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size();
    if (pair) ++i;  // the planes above the first hold the rarer CJK ideographs and emoji: wide
    const bool wide = pair || (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF && u != 0x303F) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
                      (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
    width += wide ? 2 : 1;
  }
  return width;
}
