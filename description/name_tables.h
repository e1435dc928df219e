// The fixed tables that turn the names an author writes (GBK) into ids.
#pragma once

#include <cstdint>
#include <cstring>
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
  // Each wave entry looks a name up, so this is inline: one hash and one compare.
  int32_t Lookup(std::string_view name) const {
    if (name.size() > 16) return LookupLong(name);
    const Packed packed = Pack(name);
    const Slot& slot = slots[SlotOf(packed)];
    return slot.name == packed ? slot.id : -1;
  }

 private:
  // A name of up to 16 bytes as two words and its length; every such name
  // has its own.
  struct Packed {
    uint64_t head = 0, tail = 0;
    uint64_t length = UINT64_MAX;  // no name has it: an empty slot
    bool operator==(const Packed&) const = default;
  };
  static Packed Pack(std::string_view name) {
    // Overlapping loads: with the length, the two words tell every name apart.
    const size_t n = name.size();
    const char* p = name.data();
    Packed packed;
    packed.length = n;
    if (n >= 8) {
      std::memcpy(&packed.head, p, 8);
      std::memcpy(&packed.tail, p + n - 8, 8);
    } else if (n >= 4) {
      uint32_t first, last;
      std::memcpy(&first, p, 4);
      std::memcpy(&last, p + n - 4, 4);
      packed.head = uint64_t{last} << 32 | first;
    } else {
      for (size_t i = 0; i < n; ++i) packed.head |= uint64_t{static_cast<uint8_t>(p[i])} << (8 * i);
    }
    return packed;
  }
  // The high bits of a product are the slot: each depends on every bit of
  // the name and on the seed.
  size_t SlotOf(const Packed& packed) const {
    const uint64_t mixed = (packed.head ^ seed) * 0x9E3779B97F4A7C15ull ^ (packed.tail + packed.length);
    return static_cast<size_t>(mixed * 0xBF58476D1CE4E5B9ull >> shift);
  }
  int32_t LookupLong(std::string_view name) const;

  std::vector<NameRow> rows;
  // The seed is chosen so that no two names of the table share a slot.
  struct Slot {
    Packed name;
    int32_t id = -1;
  };
  std::vector<Slot> slots;
  uint64_t seed = 0;
  unsigned shift = 64;            // 64 less the bits of a slot's number
  std::vector<NameRow> longRows;  // names longer than 16 bytes, looked at in turn
};

// The id of the row whose name has exactly these bytes, else -1.
inline int32_t LookupId(const NameTable& table, std::string_view name) { return table.Lookup(name); }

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
