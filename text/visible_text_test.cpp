/*
 * Checks the escaping of control characters in UTF-16 and in bytes, and the column counts, mostly
 * on text that mixes ASCII with Chinese. Cases of printable text matter as much as the control
 * ones, since they show that nothing else is changed.
 */
#include "text/visible_text.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using namespace std::string_literals;

TEST(VisibleTextTest, WritesOutEveryControlCharacterAndNothingElse) {
  // The case with \0 has the s suffix so that its length includes the zero and the d after it.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"\x1B[2K\r(valid)\a", u"\\x1B[2K\\x0D(valid)\\x07"},
      {u"a\nb\tc\0d"s, u"a\\x0Ab\\x09c\\x00d"},
      {u"\x7F\x80\x85\x9B\x9F", u"\\x7F\\u0080\\u0085\\u009B\\u009F"},
      // Printable text stays as it is, backslashes of Windows paths too.
      {u"迷雾中的花园 \u00A0\u00FF C:\\levels\\x", u"迷雾中的花园 \u00A0\u00FF C:\\levels\\x"},
      {u"", u""}};
  for (const auto& [text, shown] : cases) EXPECT_EQ(Utf8(VisibleText(text)), Utf8(shown)) << Utf8(shown);
}

}  // namespace

TEST(DisplayWidthTest, WideCharactersTakeTwoColumns) {
  // "[选项]" is 1 + 2 + 2 + 1 = 6; the full-width brackets of the next case take two columns each,
  // which makes 12.
  const struct {
    std::u16string_view text;
    size_t width;
  } cases[] = {{u"", 0},       {u"compile [OPTIONS]", 17},
               {u"[选项]", 6}, {u"（标准输入）", 12},
               {u"ＡＢ", 4},   {u"ö", 1},
               {u"🎮", 2},      {std::u16string_view(u"\xD83C", 1), 1}};
  for (const auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << Utf8(c.text);
}

TEST(VisibleBytesTest, ControlBytesAreWrittenOutAndCharactersKept) {
  EXPECT_EQ(VisibleBytes("a\x01\x1B[31mb\x7F"), "a\\x01\\x1B[31mb\\x7F");
  // The UTF-8 of these characters holds bytes from 80 to 9F, which would be escaped if they were
  // judged as units.
  EXPECT_EQ(VisibleBytes("D:\\关卡\\第 1 关.ini"), "D:\\关卡\\第 1 关.ini");  // UTF-8 as it stands
  EXPECT_EQ(VisibleBytes("\xB9\xD8\xBF\xA8"), "\xB9\xD8\xBF\xA8");            // 关卡 in GBK as it stands
}
