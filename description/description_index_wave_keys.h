// The index's fast path for the keys a wave list is read by,
// "第<wave>波僵尸<zombie>类型" and "...行数": in the wave section they are put
// in a table by their numbers while the file is scanned, and found by number,
// never hashed. Which keys go here changes no answer: a key of this shape is
// only ever equal to a key of the same shape, so the table holds every entry
// a lookup of such a key could find, and nothing else does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "description/wave_keys.h"

// The table's number of a key: wave << 18 | zombie << 6 | row suffix << 5 |
// the key's length; a wave of 16383 would make the last one kNone.
namespace wave_keys {

inline constexpr uint32_t kNoNumber = UINT32_MAX;
inline constexpr uint32_t kWaveLimit = (1u << 14) - 1, kZombieLimit = 1u << 12;

// The number of the key at the start of `rest`, which is left after it.
template <typename Char>
inline uint32_t TakeNumberedKey(std::basic_string_view<Char>& rest, WavePart* last = nullptr) {
  const size_t size = rest.size();
  Parts parts;
  if (!TakeKey<kWaveLimit, kZombieLimit>(rest, parts, last)) return kNoNumber;
  return static_cast<uint32_t>(parts.wave) << 18 | static_cast<uint32_t>(parts.zombie) << 6 |
         static_cast<uint32_t>(parts.row) << 5 | static_cast<uint32_t>(size - rest.size());
}

template <typename Char>
inline uint32_t NumberOf(std::basic_string_view<Char> key) {
  const uint32_t number = TakeNumberedKey(key);
  return key.empty() ? number : kNoNumber;
}

template <typename Char>
inline uint32_t NumberBefore(std::basic_string_view<Char> text, size_t begin, size_t& keyEnd, WavePart* last) {
  std::basic_string_view<Char> rest(text.data() + begin, text.size() - begin);  // begin is within the text
  const uint32_t number = TakeNumberedKey(rest, last);
  if (number == kNoNumber || rest.empty() || rest[0] != Char('=')) return kNoNumber;
  keyEnd = text.size() - rest.size();
  return number;
}

}  // namespace wave_keys

class WaveKeyTable {
 public:
  static constexpr uint32_t kNone = wave_keys::kNoNumber;

  // The key's number in the table, from its wave, zombie, suffix and length,
  // the numbers in plain decimal (no sign, no leading zero, wave below
  // 16383, zombie below 4096). kNone for any other key.
  static uint32_t Number(std::string_view key);
  static uint32_t Number(std::u16string_view key);
  // The number of a key that starts at `begin` and is followed by '=', its
  // end in `keyEnd`; else kNone.
  // `last`, when given, is the wave part of the key taken before, from the
  // same text.
  template <typename Char>
  static uint32_t NumberBeforeEquals(std::basic_string_view<Char> text, size_t begin, size_t& keyEnd,
                                     wave_keys::WavePart* last = nullptr) {
    return wave_keys::NumberBefore(text, begin, keyEnd, last);
  }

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
  // The length of the key of that number, in the text's bytes or units.
  static uint32_t KeyLength(uint32_t number) { return number & 31; }

  // Entries in file order.
  void Reserve(size_t entries) { records.reserve(entries); }
  void Add(const Record& record) {
    if (!records.empty() && records.back().number >= record.number) {
      if (records.back().number > record.number) sorted = false;
      unique = false;  // or only out of order: Finish tells
    }
    records.push_back(record);
  }
  void Finish();

  // Readers ask for the numbers in order: `next`, the reader's own, is the
  // record after the last one it found, tried first.
  // The first entry of that number, else null; `next` goes past it.
  const Record* Find(uint32_t number, size_t& next) const;
  // The record at `next`, when it is the first of its number, else null.
  const Record* Guess(size_t next) const {
    if (next >= records.size() || (!unique && next > 0 && records[next - 1].number == records[next].number))
      return nullptr;
    return &records[next];
  }

  size_t Size() const { return records.size(); }
  // Calls `f(record, repeated)` for every entry in file order; `repeated`: an
  // earlier one has its number.
  template <typename F>
  void ForEachInFileOrder(F&& f) const {
    const auto repeated = [&](size_t i) { return i > 0 && records[i - 1].number == records[i].number; };
    if (sorted) {
      for (size_t i = 0; i < records.size(); ++i) f(records[i], repeated(i));
      return;
    }
    for (const uint32_t i : FileOrder()) f(records[i], repeated(i));
  }
  // The wave, zombie and suffix of a key's number.
  static wave_keys::Parts PartsOf(uint32_t number) {
    return wave_keys::Parts{number >> 18, (number >> 6) & 0xFFF, ((number >> 5) & 1) != 0};
  }

 private:
  std::vector<uint32_t> FileOrder() const;  // of the records, when they are not in it

  std::vector<Record> records;  // after Finish by number, then file order
  bool sorted = true;           // the file listed the keys in order
  bool unique = true;           // after Finish: no two entries have one number
};
