/*
 * Checks the four name tables against GBK keys and ids written out here, so a changed spelling,
 * encoding or id fails a test. Parameterized rows each look up one name through a shared fixture.
 * The plain tests pin the row counts, reject near misses and check which name stands for an id.
 * One builds its own NameTable from generated names, to reach lengths the real ones do not.
 */
#include "description/name_tables.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

struct Row {
  const NameTable* table;
  std::u16string_view name;
  std::string_view hex;  // the GBK bytes the format lists
  int32_t id;
};

// googletest finds this by argument-dependent lookup, so it must stay in Row's namespace; without
// it a failing case prints as raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.hex; }

class NameTableRowTest : public testing::TestWithParam<Row> {};

TEST_P(NameTableRowTest, KeyIsTheListedGbkBytesAndYieldsItsId) {
  const Row& r = GetParam();
  const std::vector<uint8_t> bytes = FromHex(r.hex);
  // Built from the hex and not from Gbk(), so the lookup is still tested on its own when the
  // encoding check fails.
  const std::string key(bytes.begin(), bytes.end());
  // Compared as text, so the listed hex must keep its form: upper-case pairs with one space
  // between.
  EXPECT_EQ(ToHex(Gbk(r.name)), r.hex);
  EXPECT_EQ(LookupId(*r.table, key), r.id);
}

// Ids 2 to 5 share their first four bytes, B7 E3 CD FE, and ids 2 and 3 their length too, so a
// match needs the bytes after the prefix.
INSTANTIATE_TEST_SUITE_P(Scenes, NameTableRowTest,
                         testing::Values(Row{&SceneNames, u"潜意识场景", "C7 B1 D2 E2 CA B6 B3 A1 BE B0", 0},
                                         Row{&SceneNames, u"逻辑场景", "C2 DF BC AD B3 A1 BE B0", 1},
                                         Row{&SceneNames, u"枫威入口", "B7 E3 CD FE C8 EB BF DA", 2},
                                         Row{&SceneNames, u"枫威瀑布", "B7 E3 CD FE C6 D9 B2 BC", 3},
                                         Row{&SceneNames, u"枫威湖", "B7 E3 CD FE BA FE", 4},
                                         Row{&SceneNames, u"枫威水帘洞", "B7 E3 CD FE CB AE C1 B1 B6 B4", 5},
                                         Row{&SceneNames, u"迷蒙之沼", "C3 D4 C3 C9 D6 AE D5 D3", 6},
                                         Row{&SceneNames, u"迷蒙神隐", "C3 D4 C3 C9 C9 F1 D2 FE", 7},
                                         Row{&SceneNames, u"凌绽原野", "C1 E8 D5 C0 D4 AD D2 B0", 8}));

INSTANTIATE_TEST_SUITE_P(Difficulties, NameTableRowTest,
                         testing::Values(Row{&DifficultyNames, u"Easy", "45 61 73 79", 0},
                                         Row{&DifficultyNames, u"Medium", "4D 65 64 69 75 6D", 1},
                                         Row{&DifficultyNames, u"Hard", "48 61 72 64", 2},
                                         Row{&DifficultyNames, u"Impossible", "49 6D 70 6F 73 73 69 62 6C 65", 3},
                                         Row{&DifficultyNames, u"Unbalanced", "55 6E 62 61 6C 61 6E 63 65 64", 4}));

// Names may share an id: 14 rows cover ids 0 to 8, three of them for id 2. Some are the tail of
// another, as 铁桶僵尸 is of 持铁桶僵尸, and need their own row because the lookup takes whole keys.
INSTANTIATE_TEST_SUITE_P(Zombies, NameTableRowTest,
                         testing::Values(Row{&ZombieNames, u"普通僵尸", "C6 D5 CD A8 BD A9 CA AC", 0},
                                         Row{&ZombieNames, u"摇旗僵尸", "D2 A1 C6 EC BD A9 CA AC", 1},
                                         Row{&ZombieNames, u"旗帜僵尸", "C6 EC D6 C4 BD A9 CA AC", 1},
                                         Row{&ZombieNames, u"路障星仪僵尸", "C2 B7 D5 CF D0 C7 D2 C7 BD A9 CA AC", 2},
                                         Row{&ZombieNames, u"星仪僵尸", "D0 C7 D2 C7 BD A9 CA AC", 2},
                                         Row{&ZombieNames, u"路障僵尸", "C2 B7 D5 CF BD A9 CA AC", 2},
                                         Row{&ZombieNames, u"持铁桶僵尸", "B3 D6 CC FA CD B0 BD A9 CA AC", 3},
                                         Row{&ZombieNames, u"铁桶僵尸", "CC FA CD B0 BD A9 CA AC", 3},
                                         Row{&ZombieNames, u"撑魅惑杆僵尸", "B3 C5 F7 C8 BB F3 B8 CB BD A9 CA AC", 4},
                                         Row{&ZombieNames, u"撑杆僵尸", "B3 C5 B8 CB BD A9 CA AC", 4},
                                         Row{&ZombieNames, u"萤火虫僵尸", "D3 A9 BB F0 B3 E6 BD A9 CA AC", 5},
                                         Row{&ZombieNames, u"弓箭僵尸", "B9 AD BC FD BD A9 CA AC", 6},
                                         Row{&ZombieNames, u"女巫僵尸", "C5 AE CE D7 BD A9 CA AC", 7},
                                         Row{&ZombieNames, u"永动轮僵尸", "D3 C0 B6 AF C2 D6 BD A9 CA AC", 8}));

INSTANTIATE_TEST_SUITE_P(Plants, NameTableRowTest,
                         testing::Values(Row{&PlantNames, u"豌豆射手", "CD E3 B6 B9 C9 E4 CA D6", 0},
                                         Row{&PlantNames, u"向日葵", "CF F2 C8 D5 BF FB", 1},
                                         Row{&PlantNames, u"樱桃炸弹", "D3 A3 CC D2 D5 A8 B5 AF", 2},
                                         Row{&PlantNames, u"坚果墙", "BC E1 B9 FB C7 BD", 3},
                                         Row{&PlantNames, u"荷叶", "BA C9 D2 B6", 4},
                                         Row{&PlantNames, u"车前草", "B3 B5 C7 B0 B2 DD", 5},
                                         Row{&PlantNames, u"猫丝子", "C3 A8 CB BF D7 D3", 6},
                                         Row{&PlantNames, u"荷鲁斯", "BA C9 C2 B3 CB B9", 7},
                                         Row{&PlantNames, u"光菱角", "B9 E2 C1 E2 BD C7", 8},
                                         Row{&PlantNames, u"白隅兰", "B0 D7 D3 E7 C0 BC", 9},
                                         Row{&PlantNames, u"闪电芦苇", "C9 C1 B5 E7 C2 AB CE AD", 10},
                                         Row{&PlantNames, u"苹果鼓瑟手", "C6 BB B9 FB B9 C4 C9 AA CA D6", 11},
                                         Row{&PlantNames, u"滇池牡丹", "B5 E1 B3 D8 C4 B5 B5 A4", 12},
                                         Row{&PlantNames, u"土豆地雷", "CD C1 B6 B9 B5 D8 C0 D7", 13}));

// The cases above show the listed rows are present; these counts show there are no others. A row
// added to a table needs a case above and a new count here.
TEST(NameTablesTest, TablesHoldExactlyTheirRows) {
  EXPECT_EQ(SceneNames.Rows().size(), 9u);
  EXPECT_EQ(DifficultyNames.Rows().size(), 5u);
  EXPECT_EQ(ZombieNames.Rows().size(), 14u);
  EXPECT_EQ(PlantNames.Rows().size(), 14u);
}

TEST(NameTablesTest, OnlyTheExactBytesMatch) {
  const std::string zombie = Gbk(u"普通僵尸");
  for (const std::string& other : {std::string("easy"), std::string("EASY"), std::string("Easy ")})
    EXPECT_EQ(LookupId(DifficultyNames, other), -1) << other;
  // Four bytes are the first two characters, so even a prefix cut between characters is no match.
  EXPECT_EQ(LookupId(ZombieNames, zombie.substr(0, 4)), -1);
  EXPECT_EQ(LookupId(ZombieNames, zombie + "1"), -1);
  EXPECT_EQ(LookupId(ZombieNames, Gbk(u"向日葵")), -1);
  EXPECT_EQ(LookupId(ZombieNames, "\xE6\x99\xAE\xE9\x80\x9A\xE5\x83\xB5\xE5\xB0\xB8"), -1);  // UTF-8
  for (const NameTable* table : {&SceneNames, &DifficultyNames, &ZombieNames, &PlantNames})
    EXPECT_EQ(LookupId(*table, ""), -1);
}

// Names are packed by their length (short, 4 to 7, 8 to 16 bytes, longer
// ones aside): every length finds its own row (16 and 17 bytes too), the
// first of a name wins, and a name one byte off in any place finds none.
TEST(NameTablesTest, NamesOfEveryLengthFindOnlyThemselves) {
  std::vector<std::string> names;
  // names[n - 1] is n letters, then n in decimal: n + 1 bytes up to n = 9, n + 2 from there. So
  // names[5] has 7 bytes, names[13] 16 and names[14] 17.
  for (size_t n = 1; n <= 24; ++n) names.push_back(std::string(n, 'a') + std::to_string(n));
  // names[9] is given twice, with ids 3 and 7; the lookup must give 3.
  const NameTable table{{names[0], 0},  {names[2], 1},  {names[5], 2},  {names[9], 3}, {names[13], 8},
                        {names[14], 4}, {names[17], 5}, {names[23], 6}, {names[9], 7}, {"x", 9}};
  const std::pair<std::string, int32_t> found[] = {{names[0], 0},  {names[2], 1},  {names[5], 2},
                                                   {names[9], 3},  {names[13], 8}, {names[14], 4},
                                                   {names[17], 5}, {names[23], 6}, {"x", 9}};
  for (const auto& [name, id] : found) {
    EXPECT_EQ(table.Lookup(name), id) << name;
    for (size_t at = 0; at < name.size(); ++at) {
      std::string off = name;
      // Flipping the lowest bit turns 'a' into '`' and keeps the length. No other name here has
      // that length, so a hit would mean a byte was not compared.
      off[at] ^= 1;
      EXPECT_EQ(table.Lookup(off), -1) << off;
    }
    // The longer name can reach another's length: names[13] plus 'a' has 17 bytes, like names[14].
    EXPECT_EQ(table.Lookup(name + "a"), -1) << name;
    // names[14] without its first byte differs from names[13] in the last byte alone. For "x" this
    // looks up the empty string.
    EXPECT_EQ(table.Lookup(name.substr(1)), -1) << name;
  }
  EXPECT_EQ(table.Lookup(names[1]), -1);
}

TEST(NameTablesTest, CanonicalNameIsTheFirstListedForAnId) {
  // Three names carry id 2, so the order of the table's rows decides the answer.
  EXPECT_EQ(CanonicalName(ZombieNames, 2), Gbk(u"路障星仪僵尸"));
  // Zombie ids end at 8; an id without a row gives an empty string.
  EXPECT_EQ(CanonicalName(ZombieNames, 9), "");
}

}  // namespace
