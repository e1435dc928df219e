/*
 * Runs LintDescription over small level descriptions and checks the line and wording of what it
 * reports. A table of cases drives one parameterised test, in which the text of a case is normally
 * appended to a valid seven-line base and must yield exactly one finding. Separate tests cover an
 * overlong value, a name in the wrong encoding and a level that must yield nothing. Messages are
 * matched by a fragment, so the rest of their wording can change freely.
 */
#include "lvbtool/lint.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

const std::u16string kValid =
    u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n";  // lines 1-7

struct LintCase {
  // Shown through PrintTo; the generated test names themselves carry an index.
  const char* name;
  std::u16string file;    // appended to kValid unless it has its own [文件信息]
  uint32_t line;          // of the one finding
  std::u16string words;   // a part of its message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LintCase.
void PrintTo(const LintCase& c, std::ostream* os) { *os << c.name; }

class LintTest : public testing::TestWithParam<LintCase> {};

TEST_P(LintTest, FindsItOnItsLine) {
  // A case that holds its own 文件信息 is the whole file.
  const std::u16string text =
      GetParam().file.find(u"[文件信息]") != std::u16string::npos ? GetParam().file : kValid + GetParam().file;
  const auto findings = LintDescription(GbkDescription(text));
  // Exactly one, so a mistake that sets off a second finding fails too. The assertion has to stop
  // the test here because findings[0] is read next.
  ASSERT_EQ(findings.size(), 1u) << (findings.empty() ? "" : Gbk(findings[0].message) + " / " + Gbk(findings.back().message));
  EXPECT_EQ(findings[0].line, GetParam().line);
  EXPECT_NE(findings[0].message.find(GetParam().words), std::u16string::npos) << Gbk(findings[0].message);
}

INSTANTIATE_TEST_SUITE_P(
    Findings, LintTest,
    testing::Values(
        LintCase{"unknown_section", u"[基本信息]\n卡槽加点=1\n", 8, u"未知的节"},
        LintCase{"unknown_key_with_hint", u"关卡背影=枫威湖\n", 8, u"关卡背景"},
        LintCase{"entries_before_any_section", u"x=1\n" + kValid, 1, u"第一个节之前"},
        LintCase{"repeated_section", u"[基础信息]\n开始阳光=50\n", 8, u"重复出现"},
        LintCase{"key_given_twice", u"开始阳光=50\n开始阳光=60\n", 9, u"第 8 行已经出现"},
        LintCase{"zombie_behind_a_gap", u"[波数信息]\n关卡总波数=1\n第1波僵尸1类型=普通僵尸\n第1波僵尸3类型=普通僵尸\n", 11,
                 u"空缺"},
        LintCase{"row_without_type", u"[波数信息]\n关卡总波数=1\n第1波僵尸1行数=2\n", 10, u"没有类型"},
        LintCase{"wave_beyond_the_count", u"[波数信息]\n关卡总波数=1\n第2波僵尸1类型=普通僵尸\n", 10, u"关卡总波数"},
        LintCase{"leading_zero_wave_key", u"[波数信息]\n第01波僵尸1类型=普通僵尸\n", 9, u"不带 0"},
        LintCase{"unknown_zombie", u"[波数信息]\n关卡总波数=1\n第1波僵尸1类型=大僵尸\n", 10, u"未定义的僵尸"},
        LintCase{"mark_list_cut", u"[卡片信息]\n禁用卡片=荷叶,荷,车前草\n", 9, u"“车前草” 被丢弃"},
        LintCase{"full_width_comma", u"[卡片信息]\n强制携带卡片=向日葵，坚果墙\n", 9, u"英文逗号"},
        LintCase{"ninth_slot_item", u"[卡片信息]\n卡槽卡片=荷叶,荷叶,荷叶,荷叶,荷叶,荷叶,荷叶,荷叶,向日葵\n", 9, u"第 9 项"},
        LintCase{"unknown_slot_item", u"[卡片信息]\n卡槽卡片=荷叶,向日\n", 9, u"卡槽 2"},
        LintCase{"switch_word", u"卡槽虚无=yes\n", 8, u"不是“是”或“否”"},
        LintCase{"difficulty_case", u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖\n关卡难度=easy\n", 7,
                 u"区分大小写"}));

// Other findings about the same value are allowed, but the one about the cut must come first.
TEST(LintTest, AValueCutAtTheLimitIsReported) {
  const auto findings = LintDescription(GbkDescription(kValid + u"开始阳光=" + std::u16string(30000, u'1') + u"\n"));
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings[0].line, 8u);
  EXPECT_NE(findings[0].message.find(u"20479"), std::u16string::npos);
}

// The text is joined as bytes, because GbkDescription would encode the whole of it alike.
TEST(LintTest, Utf8NamesInAGbkFileAreRecognised) {
  // A GBK file whose scene name was pasted in UTF-8.
  const std::string file = Gbk(kValid.substr(0, kValid.find(u"关卡背景"))) + Gbk(u"关卡背景=") +
                           "\xE6\x9E\xAB\xE5\xA8\x81\xE6\xB9\x96" + "\n" + Gbk(u"关卡难度=Easy\n");
  const auto findings = LintDescription(DescriptionFile::FromBytes(file));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_NE(findings[0].message.find(u"UTF-8"), std::u16string::npos);
  EXPECT_NE(findings[0].message.find(u"枫威湖"), std::u16string::npos);
}

// Guards against false alarms: an empty item between two commas in 卡槽卡片 and a row key beside its
// type key must both pass.
TEST(LintTest, ACleanLevelHasNoFinding) {
  EXPECT_TRUE(LintDescription(GbkDescription(kValid + u"[波数信息]\n关卡总波数=1\n第1波僵尸1类型=普通僵尸\n第1波僵尸1行数=2\n"
                                             u"[卡片信息]\n卡槽卡片=荷叶,,向日葵\n禁用卡片=樱桃炸弹\n"))
                  .empty());
}

}  // namespace
