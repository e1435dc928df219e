// Ties every GBK constant in the code to its readable text and, where the
// format lists them, to its bytes.
#include <gtest/gtest.h>

#include "app/dialogue_texts.h"
#include "description/keys.h"
#include "description/messages.h"
#include "app/write_failure_texts.h"
#include "lvbtool/tool_io.h"
#include "test_support.h"
#include "text/cp936.h"

namespace {

// One row of the tables below: the constant as compiled in, the same words as UTF-16, and
// optionally its bytes spelled out by hand. All three members are views and own nothing, so a row
// may only refer to storage that outlives the tests, as string literals do.
struct Constant {
  std::string_view bytes;
  std::u16string_view text;
  std::string_view hex;  // empty where no byte listing exists
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Constant. Without it a failing row would be printed as the raw memory of its views, pointers
// and lengths included.
void PrintTo(const Constant& c, std::ostream* os) { *os << ToHex(c.bytes); }

class GbkConstantTest : public testing::TestWithParam<Constant> {};

// The first check depends on the Gbk conversion, the second does not: for kYes, converting 是 must
// give CA C7, and the constant must also equal the literal "CA C7". Hex is compared as text, so a
// listing needs ToHex's exact form: upper-case pairs with one space between them.
TEST_P(GbkConstantTest, BytesAreTheGbkFormOfTheText) {
  EXPECT_EQ(ToHex(GetParam().bytes), ToHex(Gbk(GetParam().text)));
  if (!GetParam().hex.empty()) {
    EXPECT_EQ(ToHex(GetParam().bytes), GetParam().hex);
  }
}

// Nothing here enumerates keys.h: a key is checked only if it has a row, so a new key needs one
// added by hand. The pieces of composed names are listed separately, such as 第 with two bytes and
// 波僵尸 with six.
INSTANTIATE_TEST_SUITE_P(
    Keys, GbkConstantTest,
    testing::Values(
        Constant{keys::kFileInformation, u"文件信息", "CE C4 BC FE D0 C5 CF A2"},
        Constant{keys::kBasicInformation, u"基础信息", "BB F9 B4 A1 D0 C5 CF A2"},
        Constant{keys::kWaveInformation, u"波数信息", "B2 A8 CA FD D0 C5 CF A2"},
        Constant{keys::kCardInformation, u"卡片信息", "BF A8 C6 AC D0 C5 CF A2"}, Constant{keys::kYes, u"是", "CA C7"},
        Constant{keys::kNo, u"否", "B7 F1"}, Constant{keys::kGuidedRoute, u"导向蓟线", "B5 BC CF F2 BC BB CF DF"},
        Constant{keys::kWavePrefix, u"第", "B5 DA"}, Constant{keys::kWaveZombie, u"波僵尸", "B2 A8 BD A9 CA AC"},
        Constant{keys::kTypeSuffix, u"类型", "C0 E0 D0 CD"}, Constant{keys::kRowSuffix, u"行数", "D0 D0 CA FD"},
        Constant{keys::kLevelName, u"关卡名", ""}, Constant{keys::kAuthor, u"作者名", ""},
        Constant{keys::kDescription, u"关卡简介", ""}, Constant{keys::kScene, u"关卡背景", ""},
        Constant{keys::kDifficulty, u"关卡难度", ""}, Constant{keys::kRoute, u"所选路线", ""},
        Constant{keys::kSlotVoid, u"卡槽虚无", ""}, Constant{keys::kCartVoid, u"推车虚无", ""},
        Constant{keys::kSunVoid, u"阳光虚无", ""}, Constant{keys::kBonusVoid, u"加点虚无", ""},
        Constant{keys::kWaveCount, u"关卡总波数", ""}, Constant{keys::kSlotBonus, u"卡槽加点", ""},
        Constant{keys::kSunBonus, u"阳光加点", ""}, Constant{keys::kCartBonus, u"推车加点", ""},
        Constant{keys::kPassiveBonus, u"被动加点", ""}, Constant{keys::kActiveBonus, u"主动加点", ""},
        Constant{keys::kStartingSun, u"开始阳光", ""}, Constant{keys::kSlotCount, u"卡槽数量", ""},
        Constant{keys::kNoCardSelection, u"不启用选卡", ""}, Constant{keys::kNoZombiePreview, u"不预览僵尸", ""},
        Constant{keys::kSlotCards, u"卡槽卡片", ""}, Constant{keys::kBannedCards, u"禁用卡片", ""},
        Constant{keys::kNotOwnedCards, u"未拥有卡片", ""}, Constant{keys::kForcedCards, u"强制携带卡片", ""}));

// The line end belongs to each of these constants, so dropping it on one side alone fails the
// comparison.
INSTANTIATE_TEST_SUITE_P(Messages, GbkConstantTest,
                         testing::Values(Constant{messages::kNoLevelName, u"必须定义关卡名\n", ""},
                                         Constant{messages::kNoAuthor, u"必须定义作者名\n", ""},
                                         Constant{messages::kNoDescription, u"必须定义关卡简介\n", ""},
                                         Constant{messages::kUnknownScene, u"未定义的背景名\n", ""},
                                         Constant{messages::kUnknownDifficulty, u"未定义的难度名\n", ""},
                                         Constant{messages::kTooManyWaves, u"波数不能大于9999\n", ""},
                                         Constant{messages::kUnknownZombie, u"未定义的僵尸\n", ""},
                                         Constant{messages::kLevelTooLarge, u"编译后的关卡文件超过 256 MiB，无法写入\n",
                                                  ""},
                                         Constant{messages::kOutOfMemory, u"内存不足，无法完成编译\n", ""}));

// Reasons are bare phrases with no line end or closing punctuation, because other text is put
// around them.
INSTANTIATE_TEST_SUITE_P(
    WriteFailureReasons, GbkConstantTest,
    testing::Values(
        Constant{reasons::kEmptyPath, u"路径为空", ""}, Constant{reasons::kNoFolder, u"文件夹不存在", ""},
        Constant{reasons::kIsFolder, u"这是一个文件夹", ""}, Constant{reasons::kNoPermission, u"没有写入权限", ""},
        Constant{reasons::kDiskFull, u"磁盘空间不足", ""}, Constant{reasons::kTooLarge, u"文件过大", ""},
        Constant{reasons::kNotAFolder, u"路径中有一级不是文件夹", ""},
        Constant{reasons::kReadOnly, u"文件系统是只读的", ""}, Constant{reasons::kNameTooLong, u"路径过长", ""},
        Constant{reasons::kExists, u"文件已存在", ""}, Constant{reasons::kLinkLoop, u"符号链接形成了循环", ""},
        Constant{reasons::kForbiddenName, u"文件名中有系统不允许的字符", ""},
        Constant{reasons::kFifo, u"这是一个命名管道", ""}, Constant{reasons::kDevice, u"这是一个设备", ""},
        Constant{reasons::kSocket, u"这是一个套接字", ""},
        Constant{reasons::kReservedName, u"这是系统保留的设备名", ""}, Constant{reasons::kOther, u"系统错误", ""}));

// kCannotWrite and kCannotWriteBecause enclose the path, and a reason follows, as in
// 无法写入“out.lvb”：文件过大. The curly quotes are part of the constants, while the escaped ones in
// kQuoteAPathWithSpaces are plain ASCII.
INSTANTIATE_TEST_SUITE_P(
    Dialogue, GbkConstantTest,
    testing::Values(Constant{dialogue::kDescriptionPrompt, u"请输入DIY文件的路径：", ""},
                    Constant{dialogue::kOutputPrompt, u"请输入编译后的lvb文件的保存路径：", ""},
                    Constant{dialogue::kPressAnyKey, u"请按任意键继续. . .", ""},
                    Constant{dialogue::kCannotWrite, u"无法写入“", ""},
                    Constant{dialogue::kCannotWriteBecause, u"”：", ""},
                    Constant{dialogue::kQuoteAPathWithSpaces,
                             u"路径中有空格时，请把整个路径放在英文双引号 \"…\" 中，或把文件拖进这个窗口。\n", ""},
                    Constant{dialogue::kOutputIsTheDescription, u"保存路径就是DIY文件本身，没有写入\n", ""},
                    Constant{
                        dialogue::kUsage,
                        u"用法：diy2lvb [DIY文件]\n不带参数时先问DIY文件的路径，再问保存路径；给出DIY文件（或把它拖到 "
                        u"diy2lvb.exe 上）时直接问保存路径。\n",
                        ""},
                    Constant{dialogue::kOutputIsADescription, u"保存路径上是一个描述文件，没有替换它\n", ""},
                    Constant{dialogue::kOutputIsTheAnswers, u"保存路径就是标准输入读的文件，没有写入\n", ""}));

// The dialogue and lvbtool word a write failure alike, and the guide
// explains each reason an author can meet.
TEST(WriteFailureWordsTest, EveryKindIsWordedAlikeAndExplainedInTheGuide) {
  // The guide is read from the source tree, so this test needs the checkout and not just the built
  // program.
  const std::vector<uint8_t> guide = ReadBytes(DIY2LVB_SOURCE_DIR "/docs/guide.zh.md");
  const std::string text(guide.begin(), guide.end());
  // This relies on the kinds being numbered from 0 without gaps and on kOther being the last: a
  // kind added after it would go unchecked.
  for (int k = 0; k <= static_cast<int>(WriteFailure::Kind::kOther); ++k) {
    // The second member stays empty so that the wording is the reason alone, with no system detail
    // after it.
    const WriteFailure failure{static_cast<WriteFailure::Kind>(k), {}};
    EXPECT_EQ(AnsiToWide(reasons::Of(failure.kind)), WriteFailureText(Language::kChinese, failure)) << k;
    const std::string shown = Utf8(WriteFailureText(Language::kChinese, failure));
    // The asterisks are Markdown bold: 文件过大 counts only as **文件过大**, so a mention in running text
    // or inside a longer bold phrase is not enough. Rewording a reason therefore means changing
    // the guide too.
    EXPECT_NE(text.find("**" + shown + "**"), std::string::npos) << shown;
  }
  // With a detail given, it follows the reason after a space, in ASCII parentheses.
  EXPECT_EQ(WriteFailureText(Language::kChinese, WriteFailure{WriteFailure::Kind::kOther, "Input/output error"}),
            u"系统错误 (Input/output error)");
}

}  // namespace
