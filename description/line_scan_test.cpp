#include "description/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The scans skip whole words or blocks; they must stop where a walk byte
// by byte stops. Bytes drawn from the ones that end or split a line and their
// neighbours below 0x0E (tabs and the like) and above, at every start.
TEST(LineScanTest, StopsWhereAByteByByteWalkStops) {
  const char alphabet[] = {'\r',   '\n',   '\0', '=', '\t',   '\x0B', '\x0C', '\x01',
                           '\x0E', '\x0F', 'a',  ' ', '\x80', '\xFF', '\x8D', '\x8A'};
  const char16_t kWideLookalikes[] = {u'\u4E0A', u'\u4E0D', u'\u4E00', u'\u0D00', u'\u0A00',
                                      u'\u3D00', u'\u3D3D', u'\u0A0D', u'\u0D0A', u'\u4E3D'};
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 48, 'x');
    for (char& c : text)
      if (random() % 3 == 0) c = alphabet[random() % sizeof alphabet];
    // Units that hold a CR, LF, NUL or '=' as one of their bytes (上, 不,
    // 一, ...) are none of them.
    std::u16string wide(text.begin(), text.end());
    for (char16_t& c : wide)
      if (static_cast<unsigned char>(c) >= 0x80 && random() % 2 == 0)
        c = kWideLookalikes[random() % std::size(kWideLookalikes)];
    for (size_t start = 0; start <= text.size(); ++start) {
      size_t end = start, equals = LineLayout::kAbsent, keyNul = LineLayout::kAbsent, valueNul = LineLayout::kAbsent;
      while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
        if (text[end] == '=' && equals == LineLayout::kAbsent) equals = end;
        size_t& nul = equals == LineLayout::kAbsent ? keyNul : valueNul;
        if (text[end] == '\0' && nul == LineLayout::kAbsent) nul = end;
        ++end;
      }
      size_t endOrNul = start;
      while (endOrNul < text.size() && text[endOrNul] != '\r' && text[endOrNul] != '\n' && text[endOrNul] != '\0')
        ++endOrNul;
      ASSERT_EQ(NextLineEndOrNul(std::string_view(text), start), endOrNul) << testing::PrintToString(text) << start;
      ASSERT_EQ(NextLineEndOrNul(std::u16string_view(wide), start), endOrNul);
      for (const LineLayout& line :
           {ScanLine(std::string_view(text), start), ScanLine(std::u16string_view(wide), start)}) {
        ASSERT_EQ(line.end, end) << testing::PrintToString(text) << start;
        ASSERT_EQ(line.equals, equals) << testing::PrintToString(text) << start;
        ASSERT_EQ(line.keyNul, keyNul) << testing::PrintToString(text) << start;
        ASSERT_EQ(line.valueNul, valueNul) << testing::PrintToString(text) << start;
      }
    }
  }
}

}  // namespace
