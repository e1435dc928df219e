/*
 * Turns UTF-16 paths into bytes and back, unit by unit. A unit that GBK holds exactly becomes its
 * GBK bytes, and the others become a four-byte number that PathToWide looks for before it reads
 * GBK.
 */
#include "text/path_text.h"

#include <cstdint>

#include "text/cp936.h"

namespace {

constexpr int kEscapeLength = 4;

bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

}  // namespace

void AppendPathUnit(std::string& out, char16_t unit) {
  std::string gbk;
  AppendGbk(gbk, unit);
  // Only an exact round trip is GBK; a best-fit stand-in ('?', 'o' for ö) would name another file.
  if (unit != 0 && GbkCharToUnit(gbk) == unit) {
    out += gbk;
    return;
  }
  // The unit's number in mixed radix, with digits of 10, 126 and 10 below the first: ö (246) gives
  // 0, 0, 24, 6, so 81 30 99 36. The largest unit, 65535, gives 5 first, hence the bound 86 in
  // PathToWide.
  const unsigned n = unit;
  out += static_cast<char>(0x81 + n / 12600);
  out += static_cast<char>('0' + n / 1260 % 10);
  out += static_cast<char>(0x81 + n / 10 % 126);
  out += static_cast<char>('0' + n % 10);
}

std::string PathFromWide(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() * 2);
  for (const char16_t unit : units) AppendPathUnit(out, unit);
  return out;
}

std::u16string PathToWide(std::string_view path) {
  std::u16string units;
  units.reserve(path.size());
  for (size_t i = 0; i < path.size();) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(path[i + k]); };
    if (i + kEscapeLength <= path.size() && b(0) >= 0x81 && b(0) <= 0x86 && IsDigit(b(1)) && b(2) >= 0x81 &&
        b(2) <= 0xFE && IsDigit(b(3))) {
      const unsigned n = (b(0) - 0x81u) * 12600 + (b(1) - '0') * 1260u + (b(2) - 0x81u) * 10 + (b(3) - '0');
      // 86 39 FE 39 has the shape but comes to 75599, so it is read as GBK.
      if (n <= 0xFFFF) {
        units.push_back(static_cast<char16_t>(n));
        i += kEscapeLength;
        continue;
      }
    }
    const size_t length = GbkCharLength(path, i);
    units.push_back(GbkCharToUnit(path.substr(i, length)));
    i += length;
  }
  return units;
}
