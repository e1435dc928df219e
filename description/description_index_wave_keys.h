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
#include <utility>
#include <vector>

class WaveKeyTable {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The key's number in the table: wave, zombie and suffix, the numbers in
  // plain decimal (no sign, no leading zero, wave below 65535, zombie below
  // 32768). kNone for any other key.
  static uint32_t Number(std::string_view key);
  static uint32_t Number(std::u16string_view key);
  // The number of a key that starts at `begin` and is followed by '=', its
  // end in `keyEnd`; else kNone.
  static uint32_t NumberBeforeEquals(std::string_view text, size_t begin, size_t& keyEnd);
  static uint32_t NumberBeforeEquals(std::u16string_view text, size_t begin, size_t& keyEnd);

  // The entries of these keys: where the key starts (it is as long as
  // its number says) and the value. An entry without '=' has its value at
  // the key, empty: no other value starts there.
  struct Record {
    uint32_t number;
    uint32_t keyOffset;
    uint32_t valueOffset;
    uint32_t valueLength;
    bool HasEquals() const { return valueOffset != keyOffset; }
  };
  // The length of the key of that number, in bytes of GBK or units of UTF-16.
  static uint32_t KeyLength(uint32_t number, bool utf16);

  // Entries in file order.
  void Reserve(size_t entries) { records.reserve(entries); }
  void Add(const Record& record) {
    if (!records.empty() && records.back().number > record.number) sorted = false;
    records.push_back(record);
  }
  void Finish();

  // The first entry of that number, else null.
  const Record* Find(uint32_t number) const;
  // The entry after the last one found, when it is the first of its number
  // (readers ask for the keys in file order), else null; `TookGuess` says
  // it was the one.
  const Record* Guess() const {
    if (next >= records.size() || (next > 0 && records[next - 1].number == records[next].number)) return nullptr;
    return &records[next];
  }
  void TookGuess() const { ++next; }

  size_t Size() const { return records.size(); }
  // Every entry in file order, with whether an earlier one has its number.
  std::vector<std::pair<Record, bool>> InFileOrder() const;

 private:
  std::vector<Record> records;  // after Finish by number, then file order
  bool sorted = true;           // the file listed the keys in order
  // Readers ask for the numbers in order: the record after the last found
  // is tried first.
  mutable size_t next = 0;
};
