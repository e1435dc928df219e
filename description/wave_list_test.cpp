/*
 * Runs ReadWaveList on small description texts built in memory and checks both the flat list it
 * fills and block 1 of the document. Each read gets a fresh LevelDocument and list, and Of turns
 * the list into plain triples so that expected entries can stand as literals. In those, a first
 * number of -1 ends a wave and -2 ends the list.
 */
#include "description/wave_list.h"

#include <gtest/gtest.h>

#include <array>

#include "test_support.h"

namespace {

using Entries = std::vector<std::array<int32_t, 3>>;

Entries Of(const WaveList& list) {
  Entries out;
  for (const WaveEntry& e : list) out.push_back({e.zombieId, e.row, e.reserved});
  return out;
}

TEST(WaveListTest, WorkedExample) {
  LevelDocument doc(u"", u"", u"0.16j", u"");
  WaveList list;
  ASSERT_FALSE(ReadWaveList(GbkDescription(u"[波数信息]\n关卡总波数=2\n"
                                           u"第2波僵尸4类型=女巫僵尸\n"
                                           u"第1波僵尸1类型=普通僵尸\n第1波僵尸1行数=2\n"
                                           u"第1波僵尸2类型=路障僵尸\n"
                                           u"第2波僵尸1类型=旗帜僵尸\n第2波僵尸1行数=0\n"
                                           u"第2波僵尸2类型=铁桶僵尸\n第2波僵尸2行数=4\n"),
                            2, doc, list));
  // Wave 1 has no row key for its second zombie, hence the -1. Wave 2 stops at its missing zombie
  // 3, so zombie 4, though first in the file, is never reached.
  EXPECT_EQ(Of(list), (Entries{{0, 2, 0}, {2, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {3, 4, 0}, {-1, 0, 0}, {-2, 0, 0}}));
  ASSERT_EQ(doc.Blocks().count(1), 1u);
  // Seven entries of three 4-byte numbers: 7 * 12 = 84.
  EXPECT_EQ(doc.Blocks().at(1).size, 84);
  EXPECT_EQ(ToHex(doc.Blocks().at(1).data, 24),
            "00 00 00 00 02 00 00 00 00 00 00 00 02 00 00 00 FF FF FF FF 00 00 00 00");
}

struct WaveCase {
  const char* name;
  std::u16string file;
  int32_t waveCount;
  // A successful read leaves at least the end of the list, so an empty list is free to mean
  // failure.
  Entries entries;  // empty: fails with 未定义的僵尸
};

void PrintTo(const WaveCase& c, std::ostream* os) { *os << c.name; }

class WaveListCaseTest : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveListCaseTest, Reads) {
  LevelDocument doc(u"", u"", u"0.16j", u"");
  WaveList list;
  const auto failure = ReadWaveList(GbkDescription(u"[波数信息]\n" + GetParam().file), GetParam().waveCount, doc, list);
  if (GetParam().entries.empty()) {
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, Gbk(u"未定义的僵尸\n"));
    // The block is added after the last wave, so a name that fails in wave 2 leaves none behind,
    // though wave 1 was read.
    EXPECT_TRUE(doc.Blocks().empty());
  } else {
    ASSERT_FALSE(failure);
    EXPECT_EQ(Of(list), GetParam().entries);
    EXPECT_EQ(doc.Blocks().at(1).size, static_cast<int32_t>(12 * GetParam().entries.size()));
  }
}

// Rows are kept as read, without a range check here: 7 stays 7, and a written -1 gives the same
// entry as a missing row key.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveListCaseTest,
    testing::Values(
        WaveCase{"no_waves", u"第1波僵尸1类型=普通僵尸\n", 0, {{-2, 0, 0}}},
        WaveCase{"negative_count", u"第1波僵尸1类型=普通僵尸\n", -3, {{-2, 0, 0}}},
        WaveCase{"one_empty_wave", u"", 1, {{-1, 0, 0}, {-2, 0, 0}}},
        WaveCase{"empty_middle_wave",
                 u"第1波僵尸1类型=普通僵尸\n第3波僵尸1类型=女巫僵尸\n",
                 3,
                 {{0, -1, 0}, {-1, 0, 0}, {-1, 0, 0}, {7, -1, 0}, {-1, 0, 0}, {-2, 0, 0}}},
        WaveCase{"row_without_type_ignored", u"第1波僵尸1行数=3\n", 1, {{-1, 0, 0}, {-2, 0, 0}}},
        WaveCase{"gap_hides_undefined_name",
                 u"第1波僵尸1类型=普通僵尸\n第1波僵尸3类型=无名\n",
                 1,
                 {{0, -1, 0}, {-1, 0, 0}, {-2, 0, 0}}},
        WaveCase{"empty_type_ends_wave", u"第1波僵尸1类型=\n第1波僵尸2类型=普通僵尸\n", 1, {{-1, 0, 0}, {-2, 0, 0}}},
        WaveCase{"rows_as_read",
                 u"第1波僵尸1类型=摇旗僵尸\n第1波僵尸1行数=7\n第1波僵尸2类型=旗帜僵尸\n第1波僵尸2行数=-1\n",
                 1,
                 {{1, 7, 0}, {1, -1, 0}, {-1, 0, 0}, {-2, 0, 0}}},
        WaveCase{"leading_zero_keys_are_other_keys",
                 u"第01波僵尸1类型=普通僵尸\n第1波僵尸01类型=普通僵尸\n",
                 1,
                 {{-1, 0, 0}, {-2, 0, 0}}},
        WaveCase{"keys_beyond_count_not_read", u"第2波僵尸1类型=无名\n", 1, {{-1, 0, 0}, {-2, 0, 0}}},
        WaveCase{"undefined_in_last_wave", u"第1波僵尸1类型=普通僵尸\n第2波僵尸1类型=无名\n", 2, {}},
        WaveCase{"utf8_name_undefined", u"第1波僵尸1类型=æ™®\n", 1, {}}));

// Going from 9999 to 10000 takes one digit more, so the key builder cannot count up in place and
// writes the number anew.
TEST(WaveListTest, ZombieNumbersPast9999AreReadInFull) {
  std::u16string file = u"[波数信息]\n";
  for (int n = 1; n <= 10001; ++n) {
    file += u"第1波僵尸";
    for (char c : std::to_string(n)) file += static_cast<char16_t>(c);
    file += u"类型=普通僵尸\n";
  }
  LevelDocument doc(u"", u"", u"0.16j", u"");
  WaveList list;
  ASSERT_FALSE(ReadWaveList(GbkDescription(file), 1, doc, list));
  // One entry ends the wave and one ends the list.
  EXPECT_EQ(list.size(), 10001u + 2);
}

}  // namespace
