/*
 * Builds the fixed name-to-id tables and answers the queries that are not inline. The constructor
 * searches for a seed that gives every short name its own slot, so an inline lookup needs one
 * probe; longer names go to a list searched in turn. Queries from id to names walk the rows as
 * listed, so row order decides which name is canonical.
 */
#include "description/name_tables.h"

#include <algorithm>
#include <bit>
#include <cstring>

NameTable::NameTable(std::initializer_list<NameRow> list) : rows(list) {
  // A power of two at least four times the rows: 14 rows need 56, so size becomes 64 and shift 58,
  // leaving the top six bits as slot numbers 0 to 63.
  size_t size = 16;
  while (size < rows.size() * 4) size *= 2;
  shift = 64 - static_cast<unsigned>(std::countr_zero(size));
  // Seeds are tried in turn until every name has a slot of its own (a few
  // tries for a table a quarter full).
  for (;; ++seed) {
    // A new seed moves the names, so whatever an abandoned try left must go; longRows would
    // otherwise gather repeats.
    slots.assign(size, Slot{});
    longRows.clear();
    bool clash = false;
    for (const NameRow& row : rows) {
      if (row.name.size() > 16) {
        longRows.push_back(row);
        continue;
      }
      const Packed name = Pack(row.name);
      Slot& slot = slots[SlotOf(name)];
      // Tested before the clash: a repeated name lands in the same slot under every seed, so
      // counting it as a clash would never end.
      if (slot.name == name) continue;  // the first row of a name wins
      // A negative id marks a free slot, so listed ids must be 0 or more.
      if (slot.id >= 0) {
        clash = true;
        break;
      }
      slot = Slot{name, row.id};
    }
    // Leaving here skips ++seed, so lookups hash with the seed that filled the slots.
    if (!clash) break;
  }
}

// Listed order makes the first of repeated long names win, as in the slots.
int32_t NameTable::LookupLong(std::string_view name) const {
  for (const NameRow& row : longRows)
    if (row.name == name) return row.id;
  return -1;
}

std::string_view CanonicalName(const NameTable& table, int32_t id) {
  for (const NameRow& row : table.Rows())
    if (row.id == id) return row.name;
  return {};
}

// Tables are told apart by address, so a copy of one would read as 植物.
std::u16string_view KindOfNames(const NameTable& table) {
  if (&table == &SceneNames) return u"背景";
  if (&table == &DifficultyNames) return u"难度";
  if (&table == &ZombieNames) return u"僵尸";
  return u"植物";
}

const NameTable SceneNames{
    {"\xC7\xB1\xD2\xE2\xCA\xB6\xB3\xA1\xBE\xB0", 0},  // 潜意识场景
    {"\xC2\xDF\xBC\xAD\xB3\xA1\xBE\xB0", 1},          // 逻辑场景
    {"\xB7\xE3\xCD\xFE\xC8\xEB\xBF\xDA", 2},          // 枫威入口
    {"\xB7\xE3\xCD\xFE\xC6\xD9\xB2\xBC", 3},          // 枫威瀑布
    {"\xB7\xE3\xCD\xFE\xBA\xFE", 4},                  // 枫威湖
    {"\xB7\xE3\xCD\xFE\xCB\xAE\xC1\xB1\xB6\xB4", 5},  // 枫威水帘洞
    {"\xC3\xD4\xC3\xC9\xD6\xAE\xD5\xD3", 6},          // 迷蒙之沼
    {"\xC3\xD4\xC3\xC9\xC9\xF1\xD2\xFE", 7},          // 迷蒙神隐
    {"\xC1\xE8\xD5\xC0\xD4\xAD\xD2\xB0", 8},          // 凌绽原野
};

const NameTable DifficultyNames{
    {"Easy", 0}, {"Medium", 1}, {"Hard", 2}, {"Impossible", 3}, {"Unbalanced", 4},
};

// Rows sharing an id are aliases; moving one above its canonical name changes what CanonicalName
// returns.
const NameTable ZombieNames{
    {"\xC6\xD5\xCD\xA8\xBD\xA9\xCA\xAC", 0},                  // 普通僵尸
    {"\xD2\xA1\xC6\xEC\xBD\xA9\xCA\xAC", 1},                  // 摇旗僵尸
    {"\xC6\xEC\xD6\xC4\xBD\xA9\xCA\xAC", 1},                  // 旗帜僵尸
    {"\xC2\xB7\xD5\xCF\xD0\xC7\xD2\xC7\xBD\xA9\xCA\xAC", 2},  // 路障星仪僵尸
    {"\xD0\xC7\xD2\xC7\xBD\xA9\xCA\xAC", 2},                  // 星仪僵尸
    {"\xC2\xB7\xD5\xCF\xBD\xA9\xCA\xAC", 2},                  // 路障僵尸
    {"\xB3\xD6\xCC\xFA\xCD\xB0\xBD\xA9\xCA\xAC", 3},          // 持铁桶僵尸
    {"\xCC\xFA\xCD\xB0\xBD\xA9\xCA\xAC", 3},                  // 铁桶僵尸
    {"\xB3\xC5\xF7\xC8\xBB\xF3\xB8\xCB\xBD\xA9\xCA\xAC", 4},  // 撑魅惑杆僵尸
    {"\xB3\xC5\xB8\xCB\xBD\xA9\xCA\xAC", 4},                  // 撑杆僵尸
    {"\xD3\xA9\xBB\xF0\xB3\xE6\xBD\xA9\xCA\xAC", 5},          // 萤火虫僵尸
    {"\xB9\xAD\xBC\xFD\xBD\xA9\xCA\xAC", 6},                  // 弓箭僵尸
    {"\xC5\xAE\xCE\xD7\xBD\xA9\xCA\xAC", 7},                  // 女巫僵尸
    {"\xD3\xC0\xB6\xAF\xC2\xD6\xBD\xA9\xCA\xAC", 8},          // 永动轮僵尸
};

const NameTable PlantNames{
    {"\xCD\xE3\xB6\xB9\xC9\xE4\xCA\xD6", 0},           // 豌豆射手
    {"\xCF\xF2\xC8\xD5\xBF\xFB", 1},                   // 向日葵
    {"\xD3\xA3\xCC\xD2\xD5\xA8\xB5\xAF", 2},           // 樱桃炸弹
    {"\xBC\xE1\xB9\xFB\xC7\xBD", 3},                   // 坚果墙
    {"\xBA\xC9\xD2\xB6", 4},                           // 荷叶
    {"\xB3\xB5\xC7\xB0\xB2\xDD", 5},                   // 车前草
    {"\xC3\xA8\xCB\xBF\xD7\xD3", 6},                   // 猫丝子
    {"\xBA\xC9\xC2\xB3\xCB\xB9", 7},                   // 荷鲁斯
    {"\xB9\xE2\xC1\xE2\xBD\xC7", 8},                   // 光菱角
    {"\xB0\xD7\xD3\xE7\xC0\xBC", 9},                   // 白隅兰
    {"\xC9\xC1\xB5\xE7\xC2\xAB\xCE\xAD", 10},          // 闪电芦苇
    {"\xC6\xBB\xB9\xFB\xB9\xC4\xC9\xAA\xCA\xD6", 11},  // 苹果鼓瑟手
    {"\xB5\xE1\xB3\xD8\xC4\xB5\xB5\xA4", 12},          // 滇池牡丹
    {"\xCD\xC1\xB6\xB9\xB5\xD8\xC0\xD7", 13},          // 土豆地雷
};

std::vector<IdNames> NamesById(const NameTable& table) {
  std::vector<IdNames> ids;
  for (const NameRow& row : table.Rows()) {
    // Searching the ids found so far keeps first-listed order: the 14 rows of ZombieNames give
    // nine entries, and id 2 gathers three names.
    const auto same = std::find_if(ids.begin(), ids.end(), [&](const IdNames& e) { return e.id == row.id; });
    if (same == ids.end())
      ids.push_back(IdNames{row.id, {row.name}});
    else
      same->names.push_back(row.name);
  }
  return ids;
}
