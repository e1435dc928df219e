#include "description/description_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "description/description_file.h"
#include "description/format_rules.h"
#include "description/keys.h"
#include "description/read_description.h"
#include "test_support.h"
#include "text/cp936.h"

namespace {

using Lookup = DescriptionFile::Lookup;

TEST(WaveKeyTableTest, TakesExactlyTheKeysWaveKeyBuilderWrites) {
  WaveKeyBuilder keys;
  keys.Wave(9999);
  const std::string type(keys.TypeKey(100)), row(keys.RowKey());
  EXPECT_EQ(WaveKeyTable::Number(type), 9999u << 18 | 100u << 6 | 19);
  EXPECT_EQ(WaveKeyTable::Number(row), 9999u << 18 | 100u << 6 | 1u << 5 | 19);
  // The UTF-16 of a key differs only in its length.
  EXPECT_EQ(WaveKeyTable::Number(std::u16string(u"第9999波僵尸100类型")), 9999u << 18 | 100u << 6 | 13);
  EXPECT_EQ(WaveKeyTable::Number(std::u16string(u"第9999波僵尸100行数")), 9999u << 18 | 100u << 6 | 1u << 5 | 13);
  for (const char16_t* other : {u"第01波僵尸1类型", u"第1波僵尸0类型", u"第0波僵尸1类型", u"第+1波僵尸1类型",
                                u"第16383波僵尸1类型", u"第1波僵尸4096行数", u"第1波僵尸1类", u"第1波僵尸1类型 ",
                                u"第1波僵尸类型", u"第波僵尸1类型", u"第1波僵尸1名字", u""}) {
    EXPECT_EQ(WaveKeyTable::Number(Gbk(other)), WaveKeyTable::kNone) << Gbk(other);
    EXPECT_EQ(WaveKeyTable::Number(std::u16string_view(other)), WaveKeyTable::kNone) << Gbk(other);
  }
  EXPECT_NE(WaveKeyTable::Number(Gbk(u"第16382波僵尸4095行数")), WaveKeyTable::kNone);
  // Every count of digits, in the middle of a line and at its very end.
  for (const int32_t wave : {1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 16382}) {
    for (const int32_t zombie : {1, 9, 10, 99, 100, 999, 1000, 4095}) {
      keys.Wave(wave);
      const std::string key(keys.TypeKey(zombie));
      const uint32_t expected =
          static_cast<uint32_t>(wave) << 18 | static_cast<uint32_t>(zombie) << 6 | static_cast<uint32_t>(key.size());
      EXPECT_EQ(WaveKeyTable::Number(key), expected) << wave << " " << zombie;
      size_t keyEnd = 0;
      const std::string line = key + "=x\r\n";
      EXPECT_EQ(WaveKeyTable::NumberBeforeEquals(std::string_view(line), 0, keyEnd), expected);
      EXPECT_EQ(keyEnd, key.size());
    }
  }
  for (const char16_t* tooLarge : {u"第16383波僵尸1类型", u"第99999波僵尸1类型", u"第123456波僵尸1类型",
                                   u"第1波僵尸4096类型", u"第1波僵尸12345678类型"})
    EXPECT_EQ(WaveKeyTable::Number(Gbk(tooLarge)), WaveKeyTable::kNone) << Gbk(tooLarge);
}

// One zombie after another the digits count up in place; a jump, a new wave
// or a number of one digit more writes them anew: each key as built fresh.
TEST(WaveKeyBuilderTest, KeysCountedUpAreTheKeysBuiltFresh) {
  WaveKeyBuilder counting;
  for (const int32_t wave : {1, 99, 100}) {
    counting.Wave(wave);
    for (const int32_t zombie : {1, 2, 3, 9, 10, 11, 99, 100, 101, 999, 1000, 1001, 1002, 7, 8, 0, 1, -1, 0}) {
      WaveKeyBuilder fresh;
      fresh.Wave(wave);
      const std::string expected(fresh.TypeKey(zombie)), expectedRow(fresh.RowKey());
      EXPECT_EQ(counting.TypeKey(zombie), expected) << wave << " " << zombie;
      EXPECT_EQ(counting.RowKey(), expectedRow) << wave << " " << zombie;
    }
    for (int32_t zombie = 1; zombie <= 1200; ++zombie) {
      std::string expected(keys::kWavePrefix);
      AppendDecimal(expected, wave);
      expected += keys::kWaveZombie;
      AppendDecimal(expected, zombie);
      expected += keys::kTypeSuffix;
      ASSERT_EQ(counting.TypeKey(zombie), expected) << wave << " " << zombie;
    }
  }
}

// Random descriptions made of the lines that could trip a fast path: wave
// keys in and out of order, repeated, in a second wave section, almost of the
// shape, with blanks, quotes, NULs, long values, lines without '='.
std::u16string RandomDescription(std::mt19937& random) {
  const auto pick = [&](const auto& options) { return options[random() % std::size(options)]; };
  const std::u16string sections[] = {u"[波数信息]", u"[ 波数信息 ]", u"[其他]", u"[]", u"[基础信息]", u"[Ab]"};
  const std::u16string ends[] = {u"\r\n", u"\n", u"\r"};
  const std::u16string values[] = {u"普通僵尸",   u"路障僵尸", u"",           u"3",    u" 2 ", u"\"4\"",
                                   u"'铁桶僵尸'", u"1\0x",     u"普通僵尸=x", u"0x1f", u"关"};
  std::u16string text;
  const int lines = 1 + static_cast<int>(random() % 60);
  for (int i = 0; i < lines; ++i) {
    if (random() % 8 == 0) {
      text += pick(sections);
    } else {
      std::u16string key;
      switch (random() % 6) {
        case 0: {
          // Almost of the shape: a leading zero, or a word off by one character.
          const std::u16string almost[] = {u"第0" + std::u16string(1, u'1' + random() % 3) + u"波僵尸1类型",
                                           u"第1波僵户1类型", u"第12波尸僵1行数", u"第1波僵尸1类形"};
          key = pick(almost);
          break;
        }
        case 1:
          key = u"ab";
          break;
        case 2:
          key = u"AB";
          break;
        default: {
          WaveKeyBuilder keys;
          // Waves whose keys start alike: one wave's key is read after another's.
          const int32_t waves[] = {1, 2, 3, 12, 21, 121};
          keys.Wave(pick(waves));
          const std::string type(keys.TypeKey(static_cast<int32_t>(random() % 4)));
          key = AnsiToWide(random() % 2 ? type : std::string(keys.RowKey()));
        }
      }
      if (random() % 10 == 0) key = u" " + key + u"\t";
      if (random() % 20 == 0) key += std::u16string(1, u'\0') + u"x";
      text += key;
      if (random() % 10 != 0) text += u"=" + pick(values);
      if (random() % 40 == 0) text += std::u16string(20479, u'x') + u"关";
    }
    text += pick(ends);
  }
  return text;
}

// Both ways, every read of a key the file holds or the wave reader asks
// for, in the readers' order first, and the whole compile.
TEST(DescriptionIndexTest, FastPathsAnswerAsTheGeneralIndexOnRandomDescriptions) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 400; ++round) {
    const std::u16string text = RandomDescription(random);
    const std::string bytes = round % 4 == 0 ? Utf8(text) : round % 4 == 1 ? Utf16(text, round % 8 == 1) : Gbk(text);
    const DescriptionFile fast = DescriptionFile::FromBytes(bytes, Lookup::kWithFastPaths);
    const DescriptionFile general = DescriptionFile::FromBytes(bytes, Lookup::kGeneralOnly);
    // One reader across all its reads, as the wave reader keeps one: what
    // it remembers must never change an answer.
    DescriptionFile::Reader reader(fast), generalReader(general);
    std::vector<std::pair<std::string, std::string>> asked;
    const auto same = [&](std::string_view section, std::string_view key) {
      asked.emplace_back(section, key);
      ASSERT_EQ(fast.ReadProfileString(section, key), general.ReadProfileString(section, key)) << ToHex(bytes);
      ASSERT_EQ(fast.ReadProfileInt(section, key, -7), general.ReadProfileInt(section, key, -7));
      ASSERT_EQ(fast.ReadProfileText(section, key), general.ReadProfileText(section, key));
      ASSERT_EQ(fast.LineOf(section, key), general.LineOf(section, key));
      ASSERT_EQ(reader.View(section, key), generalReader.View(section, key)) << ToHex(bytes) << " " << ToHex(key);
      ASSERT_EQ(reader.Int(section, key, -7), generalReader.Int(section, key, -7));
    };
    WaveKeyBuilder keys;
    for (const int32_t wave : {0, 1, 2, 3, 4, 12, 21, 121}) {
      keys.Wave(wave);
      for (int32_t zombie = 0; zombie <= 4; ++zombie) {
        same(keys::kWaveInformation, keys.TypeKey(zombie));
        same(keys::kWaveInformation, keys.RowKey());
      }
    }
    for (const auto& section : general.Sections())
      for (const auto& entry : section.entries) {
        same(section.name, entry.key);
        same(keys::kWaveInformation, entry.key);
      }
    // The walk lint and the decompiler take: every entry, its line, and
    // whether an earlier one has its key.
    const auto walk = [](const DescriptionFile& file) {
      std::vector<std::tuple<uint32_t, std::string, std::string, uint32_t, bool, bool, bool>> out;
      file.ForEachEntry([](const DescriptionFile::SectionAt&) {},
                        [&](const DescriptionFile::EntryAt& e) {
                          out.emplace_back(e.section, e.key, e.value, e.line, e.hasEquals, e.valueCut, e.repeated);
                        });
      return out;
    };
    ASSERT_EQ(walk(fast), walk(general)) << ToHex(bytes);
    // A key the walk gives taken apart is the key the rules take apart.
    std::string sectionName;
    fast.ForEachEntry([&](const DescriptionFile::SectionAt& at) { sectionName = at.name; },
                      [&](const DescriptionFile::EntryAt& e) {
                        if (!e.waveKey) return;
                        const std::optional<KeyAt> rule = FindKeyAt(sectionName, e.key);
                        const KeyAt given = WaveKeyAt(*e.waveKey);
                        ASSERT_TRUE(rule && rule->wave) << ToHex(e.key);
                        EXPECT_EQ(std::tie(rule->rule, rule->wave->wave, rule->wave->zombie),
                                  std::tie(given.rule, given.wave->wave, given.wave->zombie))
                            << ToHex(e.key);
                      });
    // The same reads in any order, through the one reader.
    std::shuffle(asked.begin(), asked.end(), random);
    for (const auto& [section, key] : asked)
      ASSERT_EQ(reader.View(section, key), generalReader.View(section, key)) << ToHex(bytes) << " " << ToHex(key);
    DescribedLevel fastLevel, generalLevel;
    EXPECT_EQ(ReadDescription(fast, fastLevel).has_value(), ReadDescription(general, generalLevel).has_value());
    ASSERT_EQ(fastLevel.document.has_value(), generalLevel.document.has_value());
    if (fastLevel.document) {
      EXPECT_EQ(ToHex(fastLevel.document->Serialize(0)), ToHex(generalLevel.document->Serialize(0))) << ToHex(bytes);
    }
    if (HasFailure()) return;
  }
}

// The table is sorted when the waves come out of order; the first entry of
// a key still wins over a later one.
TEST(DescriptionIndexTest, WaveKeysOutOfOrderAndRepeatedReadAsWritten) {
  const DescriptionFile file = GbkDescription(
      u"[波数信息]\n第2波僵尸1类型=乙\n第1波僵尸1类型=甲\n第2波僵尸1类型=丙\n第1波僵尸1行数=3\n"
      u"[波数信息]\n第1波僵尸2类型=丁\n");
  const auto read = [&](const char16_t* key) { return file.ReadProfileString(keys::kWaveInformation, Gbk(key)); };
  EXPECT_EQ(read(u"第1波僵尸1类型"), Gbk(u"甲"));
  EXPECT_EQ(read(u"第1波僵尸1行数"), "3");
  EXPECT_EQ(read(u"第2波僵尸1类型"), Gbk(u"乙"));
  EXPECT_EQ(read(u"第1波僵尸2类型"), "");  // the second section of the name is never searched
  EXPECT_EQ(file.LineOf(keys::kWaveInformation, Gbk(u"第2波僵尸1类型")), 2u);
}

}  // namespace

namespace {

// The walk's keys taken apart at the largest numbers the fast path holds.
TEST(DescriptionIndexTest, TheWalkTakesWaveKeysApartAsTheRulesDo) {
  const DescriptionFile file =
      GbkDescription(u"[波数信息]\n第16382波僵尸4095行数=1\n第1波僵尸2048类型=甲\n第9999波僵尸1类型=乙\n");
  std::vector<std::tuple<int64_t, int64_t, bool>> walked;
  file.ForEachEntry([](const DescriptionFile::SectionAt&) {},
                    [&](const DescriptionFile::EntryAt& e) {
                      ASSERT_NE(e.waveKey, nullptr) << ToHex(e.key);
                      const KeyAt key = WaveKeyAt(*e.waveKey);
                      walked.emplace_back(key.wave->wave, key.wave->zombie, key.rule->kind == KeyKind::kWaveZombieRow);
                    });
  EXPECT_EQ(walked,
            (std::vector<std::tuple<int64_t, int64_t, bool>>{{16382, 4095, true}, {1, 2048, false}, {9999, 1, false}}));
}

}  // namespace
