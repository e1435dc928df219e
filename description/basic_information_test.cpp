/*
 * Runs ReadBasicInformation on small GBK descriptions and checks the record it fills, partly as
 * fields and partly as raw bytes, because the document takes the record's memory as the block's
 * data. It also checks that a rejected description leaves the document without a block.
 */
#include "description/basic_information.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

std::string RecordHex(const BasicInfoRecord& r) { return ToHex(reinterpret_cast<const uint8_t*>(&r), sizeof r); }

// Background and difficulty are the two settings that must be present, so cases about other keys
// start from this.
const std::u16string kValid = u"[基础信息]\n关卡背景=枫威湖\n关卡难度=Hard\n";

TEST(BasicInformationTest, WorkedExample) {
  LevelDocument doc(u"", u"", u"0.16j", u"");
  BasicInfoRecord record;
  ASSERT_FALSE(ReadBasicInformation(
      GbkDescription(u"[基础信息]\n关卡背景=枫威湖\n关卡难度=Hard\n所选路线=导向蓟线\n卡槽虚无=是\n开始阳光=150\n"
                     u"[波数信息]\n关卡总波数=20\n"),
      doc, record));
  // Background 4, difficulty 2, route 0 and the slot switch 1 fill the first 16 bytes; the wave
  // count 20 (0x14) stands at offset 28 and the starting sun 150 (0x96) at 52.
  EXPECT_EQ(RecordHex(record), "04 00 00 00 02 00 00 00 00 00 00 00 01 00 00 00 " + ToHex(std::string(12, '\0')) +
                                   " 14 00 00 00 " + ToHex(std::string(20, '\0')) + " 96 00 00 00");
  ASSERT_EQ(doc.Blocks().count(0), 1u);
  EXPECT_EQ(doc.Blocks().at(0).size, 56);
  // The document keeps a pointer, not a copy, so the record must outlive its use there.
  EXPECT_EQ(doc.Blocks().at(0).data, reinterpret_cast<const uint8_t*>(&record));
}

TEST(BasicInformationTest, DefaultsAndSwitchSenses) {
  LevelDocument doc(u"", u"", u"0.16j", u"");
  BasicInfoRecord record;
  ASSERT_FALSE(ReadBasicInformation(
      GbkDescription(kValid + u"所选路线=别的\n卡槽虚无=否\n推车虚无=yes\n阳光虚无=是的\n加点虚无=是\n"
                              u"卡槽加点=1\n阳光加点=2\n推车加点=3\n被动加点=4\n主动加点=5\n开始阳光=-50\n"),
      doc, record));
  // An unknown route name falls back to 1, and the switches below turn on for 是 but not for yes or
  // 是的.
  EXPECT_EQ(record.selectedRoute, 1);
  EXPECT_EQ(record.slotVoid, 0);
  EXPECT_EQ(record.cartVoid, 0);
  EXPECT_EQ(record.sunVoid, 0);
  EXPECT_EQ(record.bonusVoid, 1);
  EXPECT_EQ(record.waveCount, 0);
  EXPECT_EQ(record.slotBonus, 1);
  EXPECT_EQ(record.activeBonus, 5);
  EXPECT_EQ(record.startingSun, -50);
  // -50 is 0xFFFFFFCE, stored low byte first.
  EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(&record) + 52, 4), "CE FF FF FF");
}

struct FailureCase {
  std::u16string file;
  std::u16string message;  // empty: accepted
  int32_t waveCount;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << ToHex(Gbk(c.file)); }

class BasicInformationCaseTest : public testing::TestWithParam<FailureCase> {};

TEST_P(BasicInformationCaseTest, StopsAtTheFirstFaultAndRegistersNothing) {
  LevelDocument doc(u"", u"", u"0.16j", u"");
  BasicInfoRecord record;
  const auto failure = ReadBasicInformation(GbkDescription(GetParam().file), doc, record);
  if (GetParam().message.empty()) {
    ASSERT_FALSE(failure);
    EXPECT_EQ(record.waveCount, GetParam().waveCount);
    EXPECT_EQ(doc.Blocks().size(), 1u);
  } else {
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, Gbk(GetParam().message));
    EXPECT_TRUE(doc.Blocks().empty());
  }
}

// With both names wrong the background is reported, as it is checked first. 9999 is the highest
// wave count accepted, and a negative one passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasicInformationCaseTest,
    testing::Values(FailureCase{u"", u"未定义的背景名\n", 0},
                    FailureCase{u"[基础信息]\n关卡背景=枫威\n关卡难度=Hard\n", u"未定义的背景名\n", 0},
                    FailureCase{u"[基础信息]\n关卡背景=x\n关卡难度=x\n", u"未定义的背景名\n", 0},
                    FailureCase{u"[基础信息]\n关卡背景=枫威湖\n关卡难度=easy\n", u"未定义的难度名\n", 0},
                    FailureCase{u"[基础信息]\n关卡背景=枫威湖\n", u"未定义的难度名\n", 0},
                    FailureCase{kValid + u"[波数信息]\n关卡总波数=10000\n", u"波数不能大于9999\n", 0},
                    FailureCase{kValid + u"[波数信息]\n关卡总波数=9999\n", u"", 9999},
                    FailureCase{kValid + u"[波数信息]\n关卡总波数=-3\n", u"", -3},
                    FailureCase{kValid + u"关卡总波数=5\n", u"", 0}));  // the count lives in 波数信息

}  // namespace
