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

// The number of the key at the start of `rest`, which is left after it.
template <typename Char>
uint32_t TakeKey(std::basic_string_view<Char>& rest) {
  using W = Words<Char>;
  uint32_t wave, zombie;
  if (!TakeWord<W::prefix.size()>(rest, W::prefix) || !TakeNumber(rest, kWaveLimit, wave) ||
      !TakeWord<W::middle.size()>(rest, W::middle) || !TakeNumber(rest, kZombieLimit, zombie))
    return WaveKeyTable::kNone;
  static_assert(W::type.size() == W::row.size());
  if (rest.size() < W::type.size()) return WaveKeyTable::kNone;
  uint32_t number = wave << 16 | zombie << 1;
  if (SameAs<Char, W::row.size()>(rest.data(), W::row)) {
    number |= 1;
  } else if (!SameAs<Char, W::type.size()>(rest.data(), W::type)) {
    return WaveKeyTable::kNone;
  }
  rest.remove_prefix(W::type.size());
  return number;
}

template <typename Char>
uint32_t NumberOf(std::basic_string_view<Char> key) {
  const uint32_t number = TakeKey(key);
  return key.empty() ? number : WaveKeyTable::kNone;
}

template <typename Char>
uint32_t NumberBefore(std::basic_string_view<Char> text, size_t begin, size_t& keyEnd) {
  std::basic_string_view<Char> rest = text.substr(begin);
  const uint32_t number = TakeKey(rest);
  if (number == WaveKeyTable::kNone || rest.empty() || rest[0] != Char('=')) return WaveKeyTable::kNone;
  keyEnd = text.size() - rest.size();
  return number;
}

}  // namespace

uint32_t WaveKeyTable::Number(std::string_view key) { return NumberOf(key); }
uint32_t WaveKeyTable::Number(std::u16string_view key) { return NumberOf(key); }
uint32_t WaveKeyTable::NumberBeforeEquals(std::string_view text, size_t begin, size_t& keyEnd) {
  return NumberBefore(text, begin, keyEnd);
}
uint32_t WaveKeyTable::NumberBeforeEquals(std::u16string_view text, size_t begin, size_t& keyEnd) {
  return NumberBefore(text, begin, keyEnd);
}

uint32_t WaveKeyTable::KeyLength(uint32_t number, bool utf16) {
  const auto digits = [](uint32_t value) { return value < 10 ? 1u : value < 100 ? 2u : value < 1000 ? 3u : value < 10000 ? 4u : 5u; };
  const uint32_t fixed = utf16 ? static_cast<uint32_t>(Words<char16_t>::prefix.size() + Words<char16_t>::middle.size() +
                                                       Words<char16_t>::type.size())
                               : static_cast<uint32_t>(Words<char>::prefix.size() + Words<char>::middle.size() +
                                                       Words<char>::type.size());
  return fixed + digits(number >> 16) + digits(number >> 1 & 0x7FFF);
}

void WaveKeyTable::Finish() {
  // Files list their waves in order; the sort is for those that do not.
  if (!sorted) {
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
      return a.number != b.number ? a.number < b.number : a.keyOffset < b.keyOffset;
    });
  }
  next = 0;
}

const WaveKeyTable::Record* WaveKeyTable::Find(uint32_t number) const {
  size_t at = next;
  if (!(at < records.size() && records[at].number == number && (at == 0 || records[at - 1].number != number))) {
    at = static_cast<size_t>(std::lower_bound(records.begin(), records.end(), number,
                                              [](const Record& r, uint32_t n) { return r.number < n; }) -
                             records.begin());
    if (at == records.size() || records[at].number != number) return nullptr;
  }
  next = at + 1;
  return &records[at];
}

std::vector<std::pair<WaveKeyTable::Record, bool>> WaveKeyTable::InFileOrder() const {
  std::vector<std::pair<Record, bool>> out;
  out.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i)
    out.emplace_back(records[i], i > 0 && records[i - 1].number == records[i].number);
  if (!sorted) {
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.first.keyOffset < b.first.keyOffset; });
  }
  return out;
}
