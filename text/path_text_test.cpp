#include "text/path_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "text/cp936.h"

namespace {

TEST(PathTextTest, WhatGbkHasStaysGbk) {
  const std::u16string path = u"D:\\关卡\\第一关 (2).ini";
  EXPECT_EQ(PathFromWide(path), WideToAnsi(path));
  EXPECT_EQ(PathToWide(WideToAnsi(path)), path);
}

TEST(PathTextTest, EveryUnitGbkLacksSurvivesTheRoundTrip) {
  // ö, Korean, an emoji (two surrogates), a lone surrogate, a unit with a best-fit stand-in.
  const std::vector<std::u16string> paths = {u"Jörg\\demo.ini", u"한국\\x.lvb", u"🎮关卡\\",
                                             std::u16string(1, char16_t(0xD800)), u"\u00AD\u2116.x"};
  for (const std::u16string& path : paths) {
    const std::string held = PathFromWide(path);
    EXPECT_EQ(PathToWide(held), path);
    // No separator, dot or quote inside an escape: splitting a path and its extension works on the bytes.
    for (const char c : {'\\', '/', '.', '"', ':'})
      EXPECT_EQ(std::count(held.begin(), held.end(), c), std::count(path.begin(), path.end(), char16_t(c)));
  }
  std::u16string all;
  for (char32_t u = 1; u <= 0xFFFF; ++u) all.push_back(static_cast<char16_t>(u));
  EXPECT_EQ(PathToWide(PathFromWide(all)), all);
}

TEST(PathTextTest, BytesThatAreNoEscapeReadAsGbk) {
  // Lead byte, digit, lead byte, digit beyond the last unit; and a lone lead byte.
  for (const std::string& bytes : {std::string("\x86\x39\xFE\x39"), std::string("a\x81"), std::string("\x81\x30\x81")})
    EXPECT_EQ(PathToWide(bytes), AnsiToWide(bytes)) << bytes;
}

}  // namespace
