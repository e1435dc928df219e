/*
 * Checks the quote table against real encodings of the characters, then runs whole paths through
 * WithoutPathQuotes. The first test matters to the second: the cases build their quotes with Gbk
 * and Utf8, while the code under test compares with the bytes written in the table.
 */
#include "text/path_quotes.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(PathQuotesTest, EveryQuoteIsTheGbkOrUtf8FormOfItsCharacter) {
  EXPECT_EQ(kPathQuotes[1].open, Gbk(u"“"));
  EXPECT_EQ(kPathQuotes[1].close, Gbk(u"”"));
  EXPECT_EQ(kPathQuotes[2].open, Gbk(u"‘"));
  EXPECT_EQ(kPathQuotes[2].close, Gbk(u"’"));
  EXPECT_EQ(kPathQuotes[3].open, Utf8(u"“"));
  EXPECT_EQ(kPathQuotes[3].close, Utf8(u"”"));
  EXPECT_EQ(kPathQuotes[4].open, Utf8(u"‘"));
  EXPECT_EQ(kPathQuotes[4].close, Utf8(u"’"));
}

TEST(PathQuotesTest, APathInAPairOfQuotesComesOutOfThem) {
  // An empty `inner` differs from nullopt: a pair with nothing between gives "", while a lone
  // quote or a mismatched pair gives no value.
  struct Case {
    std::string path;
    std::optional<std::string> inner;
  };
  const Case cases[] = {
      {"\"D:\\a b.lvb\"", "D:\\a b.lvb"},
      {Gbk(u"“D:\\我的关卡\\第 1 关.lvb”"), Gbk(u"D:\\我的关卡\\第 1 关.lvb")},
      {Gbk(u"‘a b’"), "a b"},
      {Utf8(u"“我的 关卡.ini”"), Utf8(u"我的 关卡.ini")},
      {Utf8(u"‘x’"), "x"},
      {"\"\"", ""},
      {Gbk(u"“”"), ""},
      {"\"", std::nullopt},
      {"a b", std::nullopt},
      {Gbk(u"“a b’"), std::nullopt},  // not a pair
      {Gbk(u"“a b\""), std::nullopt},
      {Gbk(u"“啊") + "\xB1", std::nullopt},  // 啊 (B0 A1) then a byte: A1 B1 across two characters is no quote
      {Gbk(u"“啊北”"), Gbk(u"啊北")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToHex(c.path));
    const auto inner = WithoutPathQuotes(c.path);
    EXPECT_EQ(inner.has_value(), c.inner.has_value());
    // The check above does not stop the test when it fails, so both values must exist before they
    // are read.
    if (inner && c.inner) {
      EXPECT_EQ(std::string(*inner), *c.inner);
    }
  }
}

}  // namespace
