#include "description/name_folding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The inline compare takes a different road for each length class; a byte
// changed anywhere, at every length up to past its widest class, must show.
TEST(NameFoldingTest, SameBytesSeesEveryByteAtEveryLength) {
  for (size_t n = 0; n <= 40; ++n) {
    std::string a(n, '\0');
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<char>(0xA0 + i);
    EXPECT_TRUE(SameBytes(a, std::string(a))) << n;
    for (size_t i = 0; i < n; ++i) {
      std::string b = a;
      b[i] ^= 0x01;
      EXPECT_FALSE(SameBytes(a, b)) << n << " " << i;
    }
    EXPECT_FALSE(SameBytes(a, a + "x")) << n;
  }
}

TEST(NameFoldingTest, FoldsAsciiLettersOnly) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  const Case cases[] = {
      {"Key", "kEY", true},
      {"\xB9\xD8\xBF\xA8", "\xB9\xD8\xBF\xA8", true},  // 关卡
      {"\xB9\x41", "\xB9\x61", false},                 // the second byte of a pair is not a letter
      {"\x81\x41", "\x81\x61", false},                 // 丄 and 乤
      {"\x81\x41Z", "\x81\x41z", true},
      {"a?", "A\xB9", true},  // a lone lead byte reads as '?'
      {"ab", "abc", false},
      {"[", "{", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldedEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(FoldedName(c.a) == FoldedName(c.b), c.equal) << c.a << " / " << c.b;
    // The hash is only asked of names whose lone lead bytes were repaired.
    if (c.equal && !HasLoneLead(c.a) && !HasLoneLead(c.b)) {
      EXPECT_EQ(FoldedHash(c.a, 7), FoldedHash(c.b, 7)) << c.a;
    }
  }
}

}  // namespace
