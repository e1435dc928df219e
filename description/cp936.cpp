/*
 * Converts between code page 936 bytes and UTF-16 units, one character at a time. Decoding indexes
 * two constant tables; encoding uses their inverse, built once on first use. GbkLength reads the
 * same inverse as AppendGbk, so lengths and output agree.
 */
#include "description/cp936.h"

#include <vector>

#include "description/cp936_table.h"

namespace {

// Second bytes run 0x40 to 0xFE without 0x7F, 190 per lead; the gap closes, so 0x7E gives 62 and
// 0x80 gives 63.
size_t PairIndex(uint8_t lead, uint8_t second) {
  return static_cast<size_t>(lead - 0x81) * 190 + (second < 0x80 ? second - 0x40 : second - 0x41);
}

// Inverse of the table: unit -> GBK bytes (high byte 0 for a single byte, 0 if absent).
const std::vector<uint16_t>& Encoder() {
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> t(0x10000, 0);
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int second = 0x40; second <= 0xFE; ++second)
        if (second != 0x7F)
          t[kCp936Pairs[PairIndex(static_cast<uint8_t>(lead), static_cast<uint8_t>(second))]] =
              static_cast<uint16_t>(lead << 8 | second);
    // Runs after the pairs, so a unit that has both forms encodes as the single byte.
    for (int b = 0; b < 256; ++b)
      if (!IsGbkLeadByte(static_cast<uint8_t>(b))) t[kCp936Singles[b]] = static_cast<uint16_t>(b);
    return t;
  }();
  return table;
}

}  // namespace

void ReplaceLoneLeadBytes(char* data, size_t size) {
  auto* p = reinterpret_cast<unsigned char*>(data);
  size_t i = 0;
  // After a closing pair i ends at size, otherwise at size - 1, so the check below sees only an
  // unpaired last byte.
  for (; i + 1 < size; ++i) {
    if (p[i] < 0x81 || p[i] == 0xFF) continue;
    if (IsGbkSecondByte(p[i + 1])) {
      ++i;  // a pair
    } else {
      p[i] = '?';
    }
  }
  // A lead byte that starts the last character has nothing after it.
  if (i + 1 == size && IsGbkLeadByte(p[i])) p[i] = '?';
}

// Needs a character of one or two bytes; an empty one would be read out of bounds.
char16_t GbkCharToUnit(std::string_view character) {
  const auto lead = static_cast<uint8_t>(character[0]);
  if (character.size() == 2) return kCp936Pairs[PairIndex(lead, static_cast<uint8_t>(character[1]))];
  return IsGbkLeadByte(lead) ? u'?' : kCp936Singles[lead];
}

std::u16string AnsiToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\0') break;
    const size_t n = GbkCharLength(text, i);
    out.push_back(GbkCharToUnit(text.substr(i, n)));
    i += n;
  }
  return out;
}

void AppendGbk(std::string& out, char16_t unit) {
  const uint16_t code = Encoder()[unit];
  // Tested first, because code 0 otherwise means absent.
  if (unit == 0) {
    out.push_back('\0');
  } else if (code == 0) {
    out.push_back('?');
  } else if (code > 0xFF) {
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  } else {
    out.push_back(static_cast<char>(code));
  }
}

std::string WideToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t unit : text) AppendGbk(out, unit);
  return out;
}

// An absent unit counts 1, the length of its '?'.
int GbkLength(char16_t unit) { return Encoder()[unit] > 0xFF ? 2 : 1; }
