#include "description/description_index_wave_keys.h"

#include <algorithm>
#include <cstring>

#include "description/keys.h"

namespace {

// Below 65535: the last number would be kNone.
constexpr uint32_t kWaveLimit = 65535, kZombieLimit = 1u << 15;

// The fixed parts of a wave key, as the text of each kind holds them.
template <typename Char>
struct Words;
template <>
struct Words<char> {
  static constexpr std::string_view prefix = keys::kWavePrefix, middle = keys::kWaveZombie,
                                    type = keys::kTypeSuffix, row = keys::kRowSuffix;
};
template <>
struct Words<char16_t> {
  static constexpr std::u16string_view prefix = u"第", middle = u"波僵尸", type = u"类型", row = u"行数";
};

// Digits as a wave key writes them, the value below `limit`.
template <typename Char>
bool TakeNumber(std::basic_string_view<Char>& rest, uint32_t limit, uint32_t& value) {
  size_t n = 0;
  value = 0;
  for (; n < rest.size() && rest[n] >= Char('0') && rest[n] <= Char('9'); ++n) {
    value = value * 10 + static_cast<uint32_t>(rest[n] - Char('0'));
    if (value >= limit) return false;
  }
  if (n == 0 || rest[0] == Char('0')) return false;
  rest.remove_prefix(n);
  return true;
}

// Compared as a whole of a size known here: no library call for a few bytes.
template <typename Char, size_t N>
bool SameAs(const Char* at, std::basic_string_view<Char> word) {
  return std::memcmp(at, word.data(), N * sizeof(Char)) == 0;
}

template <size_t N, typename Char>
bool TakeWord(std::basic_string_view<Char>& rest, std::basic_string_view<Char> word) {
  if (rest.size() < N || !SameAs<Char, N>(rest.data(), word)) return false;
  rest.remove_prefix(N);
  return true;
}

template <typename Char>
uint32_t NumberOf(std::basic_string_view<Char> key) {
  using W = Words<Char>;
  uint32_t wave, zombie;
  if (!TakeWord<W::prefix.size()>(key, W::prefix) || !TakeNumber(key, kWaveLimit, wave) ||
      !TakeWord<W::middle.size()>(key, W::middle) || !TakeNumber(key, kZombieLimit, zombie))
    return WaveKeyTable::kNone;
  static_assert(W::type.size() == W::row.size());
  if (key.size() != W::type.size()) return WaveKeyTable::kNone;
  const uint32_t number = wave << 16 | zombie << 1;
  if (SameAs<Char, W::type.size()>(key.data(), W::type)) return number;
  if (SameAs<Char, W::row.size()>(key.data(), W::row)) return number | 1;
  return WaveKeyTable::kNone;
}

}  // namespace

uint32_t WaveKeyTable::Number(std::string_view key) { return NumberOf(key); }
uint32_t WaveKeyTable::Number(std::u16string_view key) { return NumberOf(key); }

void WaveKeyTable::Finish() {
  // Files list their waves in order; the sort is for those that do not.
  if (!sorted) std::sort(records.begin(), records.end());
  sorted = true;
  next = 0;
}

uint32_t WaveKeyTable::Find(uint32_t number) const {
  const auto numberAt = [&](size_t i) { return static_cast<uint32_t>(records[i] >> 32); };
  size_t at = next;
  if (!(at < records.size() && numberAt(at) == number && (at == 0 || numberAt(at - 1) != number))) {
    at = static_cast<size_t>(std::lower_bound(records.begin(), records.end(), uint64_t{number} << 32) -
                             records.begin());
    if (at == records.size() || numberAt(at) != number) return kNone;
  }
  next = at + 1;
  return static_cast<uint32_t>(records[at]);
}
