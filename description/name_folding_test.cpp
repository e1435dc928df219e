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
      {"@AZ[", "`az{", false},  // the neighbours of A and Z are no letters
      {"AZ", "az", true},
      {"\xB9\xD8", "\xBA\xD8", false},  // 关 and 贺: pairs of one second byte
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

// A decoded file's names are UTF-16: a unit is a character, the same letters fold.
TEST(NameFoldingTest, FoldsUtf16NamesByTheSameRule) {
  struct Case {
    std::u16string_view a, b;
    bool equal;
  };
  for (const Case& c :
       {Case{u"Abc", u"aBC", true}, Case{u"关卡Z", u"关卡z", true}, Case{u"AZ", u"az", true}, Case{u"@[", u"`{", false},
        Case{u"ab", u"abc", false}, Case{u"关卡", u"关卢", false}, Case{u"Ａ", u"ａ", false}}) {
    EXPECT_EQ(FoldedEqual(c.a, c.b), c.equal) << static_cast<int>(c.a[0]);
    if (c.equal) {
      EXPECT_EQ(FoldedHash(c.a, 7), FoldedHash(c.b, 7)) << static_cast<int>(c.a[0]);
    }
  }
}

// Names are views into the file: a compare never looks past their ends.
TEST(NameFoldingTest, ComparesOnlyWithinTheViews) {
  const std::string_view a = std::string_view("Key=1").substr(0, 3), b = std::string_view("kEY;2").substr(0, 3);
  EXPECT_TRUE(FoldedEqual(a, b));
  EXPECT_EQ(FoldedHash(a, 7), FoldedHash(b, 7));
  EXPECT_EQ(FoldedName(a), "key");
}

TEST(NameFoldingTest, LoneLeadBytesAnywhereInAName) {
  struct Case {
    std::string_view name;
    bool lone;
  };
  for (const Case& c : {Case{"\x81", true}, Case{"a\x81", true}, Case{"\x81\x30", true}, Case{"\x81\x41", false},
                        Case{"\x81\x41\x82", true}, Case{"abc", false}, Case{"", false}, Case{"\x81\xFE", false}})
    EXPECT_EQ(HasLoneLead(c.name), c.lone) << c.name;
}

}  // namespace
