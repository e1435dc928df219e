/*
 * Checks the GBK conversions with fixed strings in both directions, with a round trip of all
 * two-byte characters, and by holding the in-place repair of lone lead bytes to a plain reference
 * walk. That walk steps by GbkCharLength, so both sides share one rule for what makes a pair.
 */
#include "text/cp936.h"

#include <gtest/gtest.h>

#include "text/cp936_table.h"
#include "test_support.h"

namespace {

TEST(Cp936Test, DecodesOneAndTwoByteCharacters) {
  EXPECT_EQ(AnsiToWide(""), u"");
  EXPECT_EQ(AnsiToWide("\xB9\xD8\xBF\xA8\xC3\xFB"), u"关卡名");
  EXPECT_EQ(AnsiToWide("a\x80\xFF"), u"a\u20AC\uF8F5");
  EXPECT_EQ(AnsiToWide("\xA1\xA1"), u"\u3000");
}

// The explicit length carries the view past the zero; made from the literal alone it would already
// end at "ab".
TEST(Cp936Test, StopsAtTheFirstZeroByte) { EXPECT_EQ(AnsiToWide(std::string_view("ab\0cd", 5)), u"ab"); }

TEST(Cp936Test, LeadByteWithoutValidSecondByteIsAQuestionMark) {
  EXPECT_EQ(AnsiToWide("\xB9"), u"?");      // cut at the end
  EXPECT_EQ(AnsiToWide("\xB9\n"), u"?\n");  // the next byte is read on its own
  // 7F is the gap between the two second-byte ranges. The literal is split because A is a hex
  // digit and would be read into the escape.
  EXPECT_EQ(AnsiToWide("\xB9\x7F"
                       "A"),
            u"?\x7F"
            u"A");
  EXPECT_EQ(AnsiToWide("\xB9\xFF"), u"?\uF8F5");
}

// The repair reads the text as the character walk does; it only skips ahead
// faster. Bytes drawn from the ones that decide pairs, at every alignment.
TEST(Cp936Test, LoneLeadRepairAgreesWithTheCharacterWalk) {
  const auto walk = [](std::string text) {
    // After an overwrite the step measures the '?', which is one byte long, so the walk goes on at
    // the very next byte.
    for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i))
      if (GbkCharLength(text, i) == 1 && IsGbkLeadByte(static_cast<uint8_t>(text[i]))) text[i] = '?';
    return text;
  };
  const unsigned char alphabet[] = {0x81, 0xB9, 0xFE, 0x40, 0x41, 0x7E, 0x7F, 0x80, 0xFF, 0x3F, '=', '\n', 0};
  uint32_t state = 12345;
  for (int round = 0; round < 20000; ++round) {
    state = state * 1103515245u + 12345u;
    std::string text(state % 200, '\0');
    for (char& c : text) {
      state = state * 1103515245u + 12345u;
      // The low bits of such a generator repeat after few steps, so the choice is made from bit 16
      // up.
      c = static_cast<char>(alphabet[(state >> 16) % sizeof alphabet]);
    }
    std::string repaired = text;
    ReplaceLoneLeadBytes(repaired.data(), repaired.size());
    ASSERT_EQ(repaired, walk(text)) << testing::PrintToString(text);
  }
  std::string longRun(100000, '\xB9');  // one run of lead bytes, odd at the end
  longRun += "\xB9=";
  std::string repaired = longRun;
  ReplaceLoneLeadBytes(repaired.data(), repaired.size());
  EXPECT_EQ(repaired, walk(longRun));
  // B9 is also a valid second byte, so bytes 0 to 99999 form 50000 pairs and the B9 at 100000 is
  // left with '=', which cannot follow it.
  EXPECT_EQ(repaired[100000], '?');
}

TEST(Cp936Test, EncodesBackAndMarksWhatCodePage936Lacks) {
  EXPECT_EQ(WideToAnsi(u"关卡名"), "\xB9\xD8\xBF\xA8\xC3\xFB");
  EXPECT_EQ(WideToAnsi(u"\u20AC\uF8F5"), "\x80\xFF");
  EXPECT_EQ(WideToAnsi(u"\U0001F600"), "??");
  // Byte 80 stands for U+20AC, so the unit U+0080 has no byte of its own.
  EXPECT_EQ(WideToAnsi(u"\u0080"), "?");
  EXPECT_EQ(GbkLength(u'A'), 1);
  EXPECT_EQ(GbkLength(u'关'), 2);
}

TEST(Cp936Test, EveryPairOfTheTableRoundTrips) {
  int pairs = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int second = 0x40; second <= 0xFE; ++second) {
      if (second == 0x7F) continue;
      const std::string bytes{static_cast<char>(lead), static_cast<char>(second)};
      const std::u16string unit = AnsiToWide(bytes);
      ASSERT_EQ(unit.size(), 1u) << ToHex(bytes);
      ASSERT_EQ(WideToAnsi(unit), bytes) << ToHex(bytes);
      ++pairs;
    }
  }
  // 126 lead bytes times 190 second bytes. As each pair came back as itself, no two pairs share a
  // unit.
  EXPECT_EQ(pairs, 23940);
}

}  // namespace
