/*
 * Checks the 152-byte card record both through ReadCardInformation and through the two list
 * parsers on their own. Read wraps a section body in a description and returns the filled record,
 * List builds the input a parser expects, and Slots and Marked turn the arrays into vectors that
 * can be compared. The tables show where the lists differ: a bad name costs a slot list one slot,
 * but ends a mark list.
 */
#include "description/card_information.h"

#include <gtest/gtest.h>

#include <cstring>

#include "description/format_rules.h"
#include "test_support.h"

namespace {

CardInfoRecord Read(std::u16string_view section) {
  LevelDocument doc(u"", u"", u"0.16j", u"");
  CardInfoRecord record;
  std::memset(&record, 0xAB, sizeof record);  // every byte must be set by the reader
  ReadCardInformation(GbkDescription(u"[卡片信息]\n" + std::u16string(section)), doc, record);
  EXPECT_EQ(doc.Blocks().at(2).size, 152);
  return record;
}

// One read of a list key of section 卡片信息.
KeyRead List(std::u16string_view key, const std::string& value) {
  const std::string gbkKey = Gbk(key);
  return KeyRead{*FindKeyRule(keys::kCardInformation, gbkKey), gbkKey, value};
}

std::vector<int32_t> Slots(const CardInfoRecord& r) {
  return std::vector<int32_t>(std::begin(r.slotCards), std::end(r.slotCards));
}

// Callers pass 0 for the lists that clear a flag and 1 for the list that sets it.
std::vector<int> Marked(const uint8_t (&cards)[kCardFlagCount], uint8_t mark) {
  std::vector<int> ids;
  for (int i = 0; i < kCardFlagCount; ++i)
    if (cards[i] == mark) ids.push_back(i);
  return ids;
}

TEST(CardInformationTest, NoKeysGiveTheDefaultRecord) {
  const CardInfoRecord r = Read(u"");
  // Slot count 4, both switches 1, eight slots of -1, then the owned and allowed flags all 1 (2 *
  // 36 bytes) and the forced flags all 0.
  EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(&r), sizeof r),
            "04 00 00 00 01 00 00 00 01 00 00 00 " + ToHex(std::string(32, '\xFF')) + " " +
                ToHex(std::string(72, '\x01')) + " " + ToHex(std::string(36, '\0')));
}

TEST(CardInformationTest, WorkedExample) {
  const CardInfoRecord r = Read(
      u"卡槽数量=6\n不启用选卡=否\n不预览僵尸=是\n卡槽卡片=豌豆射手,向日葵,向日,坚果墙\n"
      u"禁用卡片=樱桃炸弹,土豆地雷\n未拥有卡片=荷叶,荷,车前草\n强制携带卡片=向日葵\n");
  EXPECT_EQ(r.slotCount, 6);
  EXPECT_EQ(r.noCardSelection, 0);
  EXPECT_EQ(r.noZombiePreview, 1);
  // 向日 is no plant but still uses up the third slot, so 坚果墙 lands in the fourth.
  EXPECT_EQ(Slots(r), (std::vector<int32_t>{0, 1, -1, 3, -1, -1, -1, -1}));
  EXPECT_EQ(Marked(r.ownedCards, 0), std::vector<int>{4});
  EXPECT_EQ(Marked(r.allowedCards, 0), (std::vector<int>{2, 13}));
  EXPECT_EQ(Marked(r.forcedCards, 1), std::vector<int>{1});
  const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
  // The owned flags start at offset 44, the allowed ones at 80 and the forced ones at 116, so
  // owned plant 4 is at 48 and allowed plant 13 at 93.
  EXPECT_EQ(bytes[48], 0);
  EXPECT_EQ(bytes[82], 0);
  EXPECT_EQ(bytes[93], 0);
  EXPECT_EQ(bytes[117], 1);
}

struct SlotCase {
  std::u16string value;
  std::vector<int32_t> slots;
};

void PrintTo(const SlotCase& c, std::ostream* os) { *os << ToHex(Gbk(c.value)); }

class SlotCardsTest : public testing::TestWithParam<SlotCase> {};

TEST_P(SlotCardsTest, FillsTheFirstEightSlots) {
  Int32LE slots[kSlotCardCount];
  for (Int32LE& s : slots) s = -1;
  ParseSlotCards(List(u"卡槽卡片", Gbk(GetParam().value)), slots);
  EXPECT_EQ(std::vector<int32_t>(std::begin(slots), std::end(slots)), GetParam().slots);
}

// An empty item takes a slot, a space counts as part of the name, and the full-width comma does
// not separate, so 向日葵，坚果墙 is one unknown name. A ninth item is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotCardsTest,
    testing::Values(SlotCase{u"", {-1, -1, -1, -1, -1, -1, -1, -1}},
                    SlotCase{u"豌豆射手,,向日葵", {0, -1, 1, -1, -1, -1, -1, -1}},
                    SlotCase{u"豌豆射手, 向日葵", {0, -1, -1, -1, -1, -1, -1, -1}},
                    SlotCase{u"向日葵，坚果墙", {-1, -1, -1, -1, -1, -1, -1, -1}},
                    SlotCase{u",向日葵", {-1, 1, -1, -1, -1, -1, -1, -1}},
                    SlotCase{u"荷叶,荷叶,荷叶,荷叶,荷叶,荷叶,荷叶,荷叶,向日葵", {4, 4, 4, 4, 4, 4, 4, 4}},
                    SlotCase{u"荷叶,荷叶,荷叶,荷叶,荷叶,荷叶,荷叶,向日葵,", {4, 4, 4, 4, 4, 4, 4, 1}},
                    SlotCase{u"荷叶,荷叶,荷叶,荷叶,荷叶,荷叶,向日葵,", {4, 4, 4, 4, 4, 4, 1, -1}}));

struct MarkCase {
  std::u16string value;
  std::vector<int> marked;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << ToHex(Gbk(c.value)); }

class CardMarksTest : public testing::TestWithParam<MarkCase> {};

TEST_P(CardMarksTest, MarksUntilTheFirstUnknownName) {
  uint8_t cards[kCardFlagCount];
  std::memset(cards, 1, sizeof cards);
  ApplyCardMarks(List(u"禁用卡片", Gbk(GetParam().value)), cards);
  EXPECT_EQ(Marked(cards, 0), GetParam().marked);
}

// A leading empty item ends the list before anything is marked; a trailing one comes too late to
// matter.
INSTANTIATE_TEST_SUITE_P(Cases, CardMarksTest,
                         testing::Values(MarkCase{u"", {}}, MarkCase{u",向日葵", {}}, MarkCase{u"向日葵,", {1}},
                                         MarkCase{u"荷叶,荷,车前草", {4}}, MarkCase{u"荷叶,车前草,荷", {4, 5}},
                                         MarkCase{u"樱桃炸弹,土豆地雷", {2, 13}}, MarkCase{u"向日葵,向日葵", {1}},
                                         MarkCase{u"向日葵，坚果墙", {}}, MarkCase{u"向日葵, 坚果墙", {1}}));

TEST(CardInformationTest, SwitchesAreOneUnlessTheValueIsNo) {
  // Even an empty value counts as on, unlike the void switches of section 基础信息, which need 是.
  for (const std::u16string value : {u"是", u"0", u"no", u""}) {
    const CardInfoRecord r = Read(u"不启用选卡=" + value + u"\n不预览僵尸=" + value + u"\n");
    EXPECT_EQ(r.noCardSelection, 1);
    EXPECT_EQ(r.noZombiePreview, 1);
  }
}

TEST(CardInformationTest, ListsAreIndependentAndSlotCountIsStoredAsRead) {
  const CardInfoRecord r =
      Read(u"卡槽数量=-2\n卡槽卡片=向日葵\n禁用卡片=向日葵\n未拥有卡片=向日葵\n强制携带卡片=向日葵\n");
  // A negative count is stored without clamping, and one plant may stand in all four lists at
  // once.
  EXPECT_EQ(r.slotCount, -2);
  EXPECT_EQ(r.slotCards[0], 1);
  EXPECT_EQ(r.allowedCards[1], 0);
  EXPECT_EQ(r.ownedCards[1], 0);
  EXPECT_EQ(r.forcedCards[1], 1);
}

}  // namespace
