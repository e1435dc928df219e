/*
 * Tests the rule table from two sides. The wave key tests check that building and parsing agree on
 * the exact GBK bytes, and that near misses are refused. The table tests check lookups by section
 * and key, and then run a whole ReadDescription over records filled with a known byte to see that
 * the rows between them cover each record.
 */
#include "description/format_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "description/read_description.h"
#include "test_support.h"

namespace {

TEST(WaveZombieKeyTest, BuildsTheKeyPrefix) {
  EXPECT_EQ(ToHex(WaveZombieKey(3, 12) + Gbk(u"类型")), "B5 DA 33 B2 A8 BD A9 CA AC 31 32 C0 E0 D0 CD");
  EXPECT_EQ(WaveZombieKey(1, 1), Gbk(u"第1波僵尸1"));
  EXPECT_EQ(WaveZombieKey(9999, 9999), Gbk(u"第9999波僵尸9999"));
  EXPECT_EQ(WaveZombieKey(2, 10000), Gbk(u"第2波僵尸10000"));  // the full number, never cut
}

TEST(WaveZombieKeyTest, TheBuilderMakesTheSameKeysAsWaveZombieKey) {
  WaveKeyBuilder builder;
  for (int32_t wave : {1, 9, 10, 9999}) {
    builder.Wave(wave);
    for (int32_t zombie : {1, 2, 10, 123, 10000}) {
      // RowKey takes no zombie number: it goes by the one last given to TypeKey, so the order of
      // these two checks matters. The numbers cross digit counts in both directions, as the step
      // from wave 9 back to zombie 1 shows, so leftovers of a longer key would be noticed.
      EXPECT_EQ(builder.TypeKey(zombie), WaveZombieKey(wave, zombie) + Gbk(u"类型"));
      EXPECT_EQ(builder.RowKey(), WaveZombieKey(wave, zombie) + Gbk(u"行数"));
    }
  }
}

TEST(WaveZombieKeyTest, ParsingTakesApartWhatBuildingMakes) {
  const auto parts = ParseWaveZombieKey(WaveZombieKey(12, 345) + Gbk(u"行数"));
  // Parsing returns an optional, and the lines below dereference it.
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->wave, 12);
  EXPECT_EQ(parts->zombie, 345);
  EXPECT_EQ(parts->rule->kind, KeyKind::kWaveZombieRow);
  EXPECT_EQ(ParseWaveZombieKey(WaveZombieKey(1, 1) + Gbk(u"类型"))->rule->kind, KeyKind::kWaveZombieType);
  // Keys a reader never asks for.
  for (const std::u16string key :
       {u"第01波僵尸1类型", u"第1波僵尸01类型", u"第波僵尸1类型", u"第1波僵尸类型", u"第-1波僵尸1类型",
        u"第1波僵尸1名字", u"第1波僵尸1", u"第1波僵尸1类型x", u"关卡总波数", u"第1波1类型"})
    EXPECT_FALSE(ParseWaveZombieKey(Gbk(key))) << Gbk(key);
}

TEST(FormatRulesTest, KeysAreFoundAsTheFileNamesThem) {
  EXPECT_EQ(FindKeyRule(keys::kBasicInformation, keys::kScene)->field.name, "sceneId");
  EXPECT_EQ(FindKeyRule(keys::kWaveInformation, keys::kWaveCount)->field.block, kBasicInfoBlock);
  EXPECT_EQ(FindKeyRule(keys::kBasicInformation, keys::kWaveCount), nullptr);  // its section is 波数信息
  EXPECT_EQ(FindKeyRule(keys::kWaveInformation, keys::kTypeSuffix), nullptr);  // a suffix, not a key
  EXPECT_NE(FindSectionRule(keys::kCardInformation), nullptr);
  EXPECT_EQ(FindSectionRule(Gbk(u"卡片")), nullptr);
}

TEST(FormatRulesTest, EachStepFillsEveryByteOfItsRecordFromItsRows) {
  // Every row's field gets a value no default gives; a byte left as it was
  // is a field no row fills.
  std::u16string text =
      u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Hard\n"
      u"所选路线=导向蓟线\n卡槽虚无=是\n推车虚无=是\n阳光虚无=是\n加点虚无=是\n[卡片信息]\n不启用选卡=否\n"
      u"不预览僵尸=否\n";
  DescribedLevel level;
  // Must come before the read: the pattern can only survive in bytes that the read does not write.
  // There is no wave section in the text, so waveCount is written from its default of 0.
  std::memset(&level.basicInfo, 0xAB, sizeof level.basicInfo);
  std::memset(&level.cardInfo, 0xAB, sizeof level.cardInfo);
  ASSERT_FALSE(ReadDescription(GbkDescription(text), level));
  const auto untouched = [](const auto& record) {
    // The bytes are looked at as uint8_t on purpose: 0xAB is 171 as an int, and a signed char
    // would compare as -85 and never match.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return std::count(bytes, bytes + sizeof record, 0xAB);
  };
  EXPECT_EQ(untouched(level.basicInfo), 0);
  EXPECT_EQ(untouched(level.cardInfo), 0);
  std::set<std::string_view> fields;
  // insert reports false for a name already present, so this fails when two rows fill the same
  // member. Names must be unique across all the records, not just within one.
  for (const KeyRule& rule : KeyRules()) EXPECT_TRUE(fields.insert(rule.field.name).second) << rule.field.name;
}

}  // namespace
