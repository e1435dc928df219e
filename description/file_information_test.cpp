/*
 * Checks ReadFileInformation and ReplaceLineBreakMarkers against small descriptions built in
 * memory from UTF-16 literals. The missing-text cases pin down which failure wins when several
 * texts are absent, and the other tests pin down where the "<br/>" marker counts and where it
 * stays plain text.
 */
#include "description/file_information.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

struct MissingCase {
  std::u16string file;
  std::u16string message;
};

// GoogleTest finds this overload by the argument's type and uses it to print a failing case, here
// as the hex of its GBK bytes.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << ToHex(Gbk(c.file)); }

class FileInformationMissingTest : public testing::TestWithParam<MissingCase> {};

TEST_P(FileInformationMissingTest, FirstMissingTextStopsTheRun) {
  FileInformation info;
  const auto failure = ReadFileInformation(GbkDescription(GetParam().file), info);
  // The assertion has to end the test here, since the next line dereferences the optional.
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, Gbk(GetParam().message));
}

// An empty value counts as missing, just as an absent key does. The last case has all three keys
// under another section, so the very first text is already reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileInformationMissingTest,
    testing::Values(MissingCase{u"", u"必须定义关卡名\n"},
                    MissingCase{u"[文件信息]\n关卡名=\n作者名=甲\n关卡简介=乙\n", u"必须定义关卡名\n"},
                    MissingCase{u"[文件信息]\n关卡名=一\n", u"必须定义作者名\n"},
                    MissingCase{u"[文件信息]\n关卡名=一\n作者名=甲\n关卡简介=\n", u"必须定义关卡简介\n"},
                    MissingCase{u"[基础信息]\n关卡名=一\n作者名=甲\n关卡简介=乙\n", u"必须定义关卡名\n"}));

TEST(FileInformationTest, ReadsTheThreeTexts) {
  FileInformation info;
  EXPECT_FALSE(ReadFileInformation(
      GbkDescription(u"[文件信息]\n关卡名=第<br/>一关\n作者名=甲<br/>\n关卡简介=第一行<br/>第二行\n"), info));
  EXPECT_EQ(info.levelName, u"第<br/>一关");  // the marker counts only in the description
  EXPECT_EQ(info.author, u"甲<br/>");
  EXPECT_EQ(info.description, u"第一行\n第二行");
  // Three characters, one line feed and three characters: the five units of the marker became one.
  EXPECT_EQ(info.description.size(), 7u);
}

struct MarkerCase {
  std::u16string_view in, out;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << ToHex(Gbk(c.in)); }

class LineBreakMarkerTest : public testing::TestWithParam<MarkerCase> {};

TEST_P(LineBreakMarkerTest, Replaces) { EXPECT_EQ(ReplaceLineBreakMarkers(GetParam().in), GetParam().out); }

// Only the exact lowercase spelling is a marker. In the last case the leading "<br" is a false
// start that must not hide the full marker right behind it.
INSTANTIATE_TEST_SUITE_P(Cases, LineBreakMarkerTest,
                         testing::Values(MarkerCase{u"<br/>", u"\n"}, MarkerCase{u"<br/><br/>", u"\n\n"},
                                         MarkerCase{u"<br/>a<br/>", u"\na\n"}, MarkerCase{u"<BR/>", u"<BR/>"},
                                         MarkerCase{u"<br>", u"<br>"}, MarkerCase{u"<br />", u"<br />"},
                                         MarkerCase{u"<br<br/>/>", u"<br\n/>"}));

}  // namespace
