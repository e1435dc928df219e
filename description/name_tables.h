// The fixed tables that turn the names an author writes (GBK) into ids.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct NameRow {
  std::string_view name;  // GBK
  int32_t id;
};

class NameTable {
 public:
  NameTable(std::initializer_list<NameRow> rows);
  // Rows in the order the table lists them; the first row of an id is its canonical name.
  const std::vector<NameRow>& Rows() const { return rows; }
  int32_t Lookup(std::string_view name) const;

 private:
  // A name of up to 16 bytes as two words and its length; every such name
  // has its own.
  struct Packed {
    uint64_t head = 0, tail = 0;
    uint64_t length = UINT64_MAX;  // no name has it: an empty slot
    bool operator==(const Packed&) const = default;
  };
  static Packed Pack(std::string_view name);
  size_t SlotOf(const Packed& packed) const;

  std::vector<NameRow> rows;
  // Each wave entry looks a name up, so this is one hash and one compare:
  // the seed is chosen so that no two names of the table share a slot.
  struct Slot {
    Packed name;
    int32_t id = -1;
  };
  std::vector<Slot> slots;
  uint64_t seed = 0;
  std::vector<NameRow> longRows;  // names longer than 16 bytes, looked at in turn
};

// The id of the row whose name has exactly these bytes, else -1.
int32_t LookupId(const NameTable& table, std::string_view name);

// The first name listed for `id`, or an empty view.
std::string_view CanonicalName(const NameTable& table, int32_t id);

// Each id once, in the order the table first lists it, with its names: the
// canonical one first, then its aliases.
struct IdNames {
  int32_t id;
  std::vector<std::string_view> names;  // GBK
};
std::vector<IdNames> NamesById(const NameTable& table);

// What a table's names name, for people: 背景, 难度, 僵尸 or 植物.
std::u16string_view KindOfNames(const NameTable& table);

extern const NameTable SceneNames;
extern const NameTable DifficultyNames;
extern const NameTable ZombieNames;
extern const NameTable PlantNames;
