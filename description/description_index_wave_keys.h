// The index's fast path for the keys a wave list is read by,
// "第<wave>波僵尸<zombie>类型" and "...行数": in the wave section they are put
// in a table by their numbers while the file is scanned, and found by number,
// never hashed. Which keys go here changes no answer: a key of this shape is
// only ever equal to a key of the same shape, so the table holds every entry
// a lookup of such a key could find, and nothing else does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class WaveKeyTable {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The key's number in the table: wave, zombie and suffix, the numbers in
  // plain decimal (no sign, no leading zero, wave below 65535, zombie below
  // 32768). kNone for any other key.
  static uint32_t Number(std::string_view key);
  static uint32_t Number(std::u16string_view key);

  // Entries in file order.
  void Add(uint32_t number, uint32_t entry) {
    const uint64_t record = uint64_t{number} << 32 | entry;
    if (!records.empty() && records.back() > record) sorted = false;
    records.push_back(record);
  }
  void Finish();

  // The first entry of that number, else kNone.
  uint32_t Find(uint32_t number) const;

  size_t Size() const { return records.size(); }

 private:
  std::vector<uint64_t> records;  // number << 32 | entry; after Finish by number, then file order
  bool sorted = true;
  // Readers ask for the numbers in order: the record after the last found
  // is tried first.
  mutable size_t next = 0;
};
