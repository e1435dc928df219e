#include "description/wave_keys.h"

#include <gtest/gtest.h>

#include "description/description_index_wave_keys.h"
#include "description/format_rules.h"
#include "test_support.h"
#include "text/cp936.h"

namespace {

// The UTF-16 words the index takes decoded files apart by are the GBK words
// of keys:: decoded; a word changed in one place only fails here.
TEST(WaveKeyWordsTest, EveryEncodingHoldsTheWordsOfKeys) {
  const auto gbk = wave_keys::AllWords<char>();
  const auto utf16 = wave_keys::AllWords<char16_t>();
  ASSERT_EQ(gbk.size(), utf16.size());
  for (size_t i = 0; i < gbk.size(); ++i) EXPECT_EQ(AnsiToWide(gbk[i]), utf16[i]) << i;
  EXPECT_EQ(wave_keys::Words<char>::type, keys::kTypeSuffix);
  EXPECT_EQ(wave_keys::Words<char>::row, keys::kRowSuffix);
  EXPECT_EQ(RuleOfKind(KeyKind::kWaveZombieType).key, keys::kTypeSuffix);
  EXPECT_EQ(RuleOfKind(KeyKind::kWaveZombieRow).key, keys::kRowSuffix);
}

TEST(WaveKeyNumberTest, DigitsAsKeysWriteThemBelowTheLimit) {
  struct Case {
    std::string_view text;
    bool taken;
    uint64_t value;
    std::string_view left;
  };
  constexpr uint64_t kLimit = 16383;
  for (const Case& c :
       {Case{"1", true, 1, ""}, Case{"16382", true, 16382, ""}, Case{"16383", false, 0, "16383"},
        Case{"99999", false, 0, "99999"}, Case{"123456", false, 0, "123456"},
        Case{"12345678901234567890", false, 0, "12345678901234567890"}, Case{"0", false, 0, "0"},
        Case{"01", false, 0, "01"}, Case{"", false, 0, ""}, Case{"x1", false, 0, "x1"}, Case{"-1", false, 0, "-1"},
        Case{"+1", false, 0, "+1"}, Case{"12x", true, 12, "x"}, Case{"9\xB2\xA8", true, 9, "\xB2\xA8"}}) {
    std::string_view rest = c.text;
    uint64_t value = 0;
    EXPECT_EQ(wave_keys::TakeNumber<kLimit>(rest, value), c.taken) << c.text;
    if (c.taken) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(rest, c.left) << c.text;
    std::u16string wide = AnsiToWide(c.text);
    std::u16string_view wideRest = wide;
    EXPECT_EQ(wave_keys::TakeNumber<kLimit>(wideRest, value), c.taken) << c.text;
    EXPECT_EQ(wideRest, AnsiToWide(c.left)) << c.text;
  }
  // A limit of a power of ten takes every number of fewer digits.
  std::string_view eighteen = "999999999999999999";
  uint64_t value = 0;
  EXPECT_TRUE(wave_keys::TakeNumber<1000000000000000000u>(eighteen, value));
  EXPECT_EQ(value, 999999999999999999u);
  std::string_view nineteen = "1000000000000000000";
  EXPECT_FALSE(wave_keys::TakeNumber<1000000000000000000u>(nineteen, value));
}

// What the readers' builder writes, every parser takes back apart to its
// numbers: the index (GBK and decoded), lint and the language server.
TEST(WaveKeyParserTest, EveryKeyTheBuilderWritesParsesBackEverywhere) {
  WaveKeyBuilder builder;
  for (const int32_t wave : {1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 16382, 16383, 99999, 2147483647}) {
    builder.Wave(wave);
    for (const int32_t zombie : {1, 2, 9, 10, 11, 99, 100, 101, 999, 1000, 4095, 4096, 10000, 2147483647}) {
      for (const bool row : {false, true}) {
        const std::string key(row ? (builder.TypeKey(zombie), builder.RowKey()) : builder.TypeKey(zombie));
        const auto parts = ParseWaveZombieKey(key);
        ASSERT_TRUE(parts) << wave << " " << zombie;
        EXPECT_EQ(parts->wave, wave);
        EXPECT_EQ(parts->zombie, zombie);
        EXPECT_EQ(parts->rule->kind, row ? KeyKind::kWaveZombieRow : KeyKind::kWaveZombieType);
        const bool inTable = wave < 16383 && zombie < 4096;
        const uint32_t number = WaveKeyTable::Number(key);
        const uint32_t wideNumber = WaveKeyTable::Number(std::u16string_view(AnsiToWide(key)));
        if (!inTable) {
          EXPECT_EQ(number, WaveKeyTable::kNone) << wave << " " << zombie;
          EXPECT_EQ(wideNumber, WaveKeyTable::kNone) << wave << " " << zombie;
          continue;
        }
        const uint32_t expected =
            static_cast<uint32_t>(wave) << 18 | static_cast<uint32_t>(zombie) << 6 | static_cast<uint32_t>(row) << 5;
        EXPECT_EQ(number, expected | static_cast<uint32_t>(key.size())) << wave << " " << zombie;
        EXPECT_EQ(wideNumber, expected | static_cast<uint32_t>(AnsiToWide(key).size())) << wave << " " << zombie;
      }
    }
  }
}

// Keys no builder writes are no wave keys to any parser.
TEST(WaveKeyParserTest, KeysOfAnotherShapeAreNoneAnywhere) {
  for (const char16_t* other :
       {u"第01波僵尸1类型",    u"第1波僵尸01类型", u"第0波僵尸1类型",  u"第1波僵尸0行数",  u"第+1波僵尸1类型",
        u"第-1波僵尸1类型",    u"第1波僵尸1类",    u"第1波僵尸1类型 ", u" 第1波僵尸1类型", u"第1波僵尸类型",
        u"第波僵尸1类型",      u"第1波僵尸1名字",  u"第1波僵尸1",      u"第1波僵尸1类型x", u"第1波1类型",
        u"第1波僵尸1行数类型", u"第1 波僵尸1类型", u"第１波僵尸1类型", u"關卡總波數",      u""}) {
    EXPECT_FALSE(ParseWaveZombieKey(Gbk(other))) << Gbk(other);
    EXPECT_EQ(WaveKeyTable::Number(Gbk(other)), WaveKeyTable::kNone) << Gbk(other);
    EXPECT_EQ(WaveKeyTable::Number(std::u16string_view(other)), WaveKeyTable::kNone) << Gbk(other);
  }
}

TEST(WaveKeyBuilderTest, DecimalsAndJumpsAreWrittenAnew) {
  for (const int32_t n : {0, 1, -1, 9, 10, 2147483647, -2147483647 - 1}) {
    std::string out;
    AppendDecimal(out, n);
    EXPECT_EQ(out, std::to_string(n));
  }
  // A jump of two, and a zombie other than the first asked for right after
  // a new wave, are written anew, never counted up from what stood before.
  WaveKeyBuilder builder;
  builder.Wave(5);
  builder.TypeKey(1);
  EXPECT_EQ(builder.TypeKey(3), WaveZombieKey(5, 3) + std::string(keys::kTypeSuffix));
  builder.Wave(6);
  EXPECT_EQ(builder.TypeKey(2), WaveZombieKey(6, 2) + std::string(keys::kTypeSuffix));
  builder.Wave(12);
  EXPECT_EQ(builder.TypeKey(1), WaveZombieKey(12, 1) + std::string(keys::kTypeSuffix));
}

}  // namespace
