/*
 * Puts the wave records collected during the scan into number order, so that lookups can try the
 * reader's remembered position and then fall back to a binary search, while a walk can still
 * recover file order.
 */
#include "description/description_index_wave_keys.h"

#include <algorithm>

uint32_t WaveKeyTable::Number(std::string_view key) { return wave_keys::NumberOf(key); }
uint32_t WaveKeyTable::Number(std::u16string_view key) { return wave_keys::NumberOf(key); }

// `sorted` stays false after the sort: ForEachInFileOrder needs it to know that the records no
// longer stand in file order.
void WaveKeyTable::Finish() {
  // Files list their waves in order; the sort is for those that do not.
  if (!sorted) {
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
      // The tie on offset keeps the earliest of repeated keys first, the one Find must return;
      // std::sort alone would not keep their order.
      return a.number != b.number ? a.number < b.number : a.keyOffset < b.keyOffset;
    });
  }
  if (!unique) {
    unique = std::adjacent_find(records.begin(), records.end(),
                                [](const Record& a, const Record& b) { return a.number == b.number; }) == records.end();
  }
}

const WaveKeyTable::Record* WaveKeyTable::Find(uint32_t number, size_t& next) const {
  size_t at = next;
  // Readers ask on past a wave's last zombie: a number between the last
  // found and the next is absent.
  if (at < records.size() && at > 0 && records[at - 1].number < number && number < records[at].number) return nullptr;
  // With numbers 5, 5, 8 and `next` at 1, asking for 5 rejects the second 5 and searches back to
  // record 0. A miss leaves `next` as it was.
  if (!(at < records.size() && records[at].number == number && (at == 0 || records[at - 1].number != number))) {
    at = static_cast<size_t>(std::lower_bound(records.begin(), records.end(), number,
                                              [](const Record& r, uint32_t n) { return r.number < n; }) -
                             records.begin());
    if (at == records.size() || records[at].number != number) return nullptr;
  }
  next = at + 1;
  return &records[at];
}

std::vector<uint32_t> WaveKeyTable::FileOrder() const {
  std::vector<uint32_t> order(records.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return records[a].keyOffset < records[b].keyOffset; });
  return order;
}
