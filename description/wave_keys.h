// The keys of the zombies of a wave: "第<wave>波僵尸<zombie>" and a suffix,
// numbers in plain decimal (no sign, no leading zero). Building them and
// taking them apart both live here: every zombie of a level asks for two of
// them and the index takes every line of the wave section apart, so both
// stay inline.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "description/keys.h"
#include "description/name_folding.h"

namespace wave_keys {

// The fixed parts of a wave key as each kind of text holds them: the GBK
// bytes of a file, the UTF-16 of a decoded one. The UTF-16 words are the
// GBK ones decoded (a test holds them to keys::).
template <typename Char>
struct Words;
template <>
struct Words<char> {
  static constexpr std::string_view prefix = keys::kWavePrefix, middle = keys::kWaveZombie, type = keys::kTypeSuffix,
                                    row = keys::kRowSuffix;
};
template <>
struct Words<char16_t> {
  static constexpr std::u16string_view prefix = u"第", middle = u"波僵尸", type = u"类型", row = u"行数";
};
template <typename Char>
constexpr std::array<std::basic_string_view<Char>, 4> AllWords() {
  using W = Words<Char>;
  return {W::prefix, W::middle, W::type, W::row};
}

// How many digits the numbers below `limit` take at most.
constexpr size_t DigitsBelow(uint64_t limit) {
  size_t digits = 1;
  for (uint64_t rest = limit - 1; rest >= 10; rest /= 10) ++digits;
  return digits;
}
static_assert(DigitsBelow(10) == 1 && DigitsBelow(11) == 2 && DigitsBelow(100) == 2 && DigitsBelow(101) == 3);

// Digits as a wave key writes them, the value below `kLimit`: at least one,
// no leading zero, and no digit after them.
template <uint64_t kLimit, typename Char>
inline bool TakeNumber(std::basic_string_view<Char>& rest, uint64_t& value) {
  // A number of more digits is past the limit: no more are looked at.
  constexpr size_t kMost = DigitsBelow(kLimit);
  const size_t most = rest.size() < kMost ? rest.size() : kMost;
  const auto digit = [&](size_t i) { return rest[i] >= Char('0') && rest[i] <= Char('9'); };
  size_t n = 0;
  value = 0;
  for (; n < most && digit(n); ++n) value = value * 10 + static_cast<uint64_t>(rest[n] - Char('0'));
  if (n == 0 || value >= kLimit || rest[0] == Char('0') || (n == kMost && n < rest.size() && digit(n))) return false;
  rest.remove_prefix(n);
  return true;
}

// Compared as a whole of a size known here: no library call for a few bytes.
template <typename Char, size_t N>
inline bool SameAs(const Char* at, std::basic_string_view<Char> word) {
  return std::memcmp(at, word.data(), N * sizeof(Char)) == 0;
}

template <size_t N, typename Char>
inline bool TakeWord(std::basic_string_view<Char>& rest, std::basic_string_view<Char> word) {
  if (rest.size() < N || !SameAs<Char, N>(rest.data(), word)) return false;
  rest.remove_prefix(N);
  return true;
}

// The wave part of the last key taken ("第<wave>波僵尸"): the keys of a wave
// come one after another, and a key that starts with the same bytes has the
// same wave, so its number is not read again.
struct WavePart {
  const char* at = nullptr;  // the part's bytes (of char16_t units too), in the text being scanned
  size_t bytes = 0;
  uint64_t wave = 0;
};

struct Parts {
  uint64_t wave = 0, zombie = 0;
  bool row = false;  // the row suffix, else the type suffix
};

// The wave key at the start of `rest`, which is left after it, its wave
// below kWaveLimit and its zombie below kZombieLimit. `last`, when given,
// is the wave part of the key taken before, from the same text.
template <uint64_t kWaveLimit, uint64_t kZombieLimit, typename Char>
inline bool TakeKey(std::basic_string_view<Char>& rest, Parts& parts, WavePart* last = nullptr) {
  using W = Words<Char>;
  const size_t size = rest.size();
  const auto* start = reinterpret_cast<const char*>(rest.data());
  if (last && last->bytes != 0 && size * sizeof(Char) >= last->bytes &&
      SameBytes(std::string_view(start, last->bytes), std::string_view(last->at, last->bytes))) {
    parts.wave = last->wave;
    rest.remove_prefix(last->bytes / sizeof(Char));
  } else {
    if (!TakeWord<W::prefix.size()>(rest, W::prefix) || !TakeNumber<kWaveLimit>(rest, parts.wave) ||
        !TakeWord<W::middle.size()>(rest, W::middle))
      return false;
    if (last) *last = WavePart{start, (size - rest.size()) * sizeof(Char), parts.wave};
  }
  if (!TakeNumber<kZombieLimit>(rest, parts.zombie)) return false;
  static_assert(W::type.size() == W::row.size());
  if (rest.size() < W::type.size()) return false;
  parts.row = SameAs<Char, W::row.size()>(rest.data(), W::row);
  if (!parts.row && !SameAs<Char, W::type.size()>(rest.data(), W::type)) return false;
  rest.remove_prefix(W::type.size());
  return true;
}

// A whole key, nothing before or after it.
template <uint64_t kWaveLimit, uint64_t kZombieLimit, typename Char>
inline bool ParseKey(std::basic_string_view<Char> key, Parts& parts) {
  return TakeKey<kWaveLimit, kZombieLimit>(key, parts) && key.empty();
}

}  // namespace wave_keys

// Writes `number` in decimal at `out` (a sign and ten digits at most) and
// returns the end: straight into place, as a copy of a few bytes of unknown
// length would be a library call.
inline char* WriteDecimal(char* out, int32_t number) {
  auto value = static_cast<uint32_t>(number);
  if (number < 0) {
    *out++ = '-';
    value = 0u - value;
  }
  size_t digits = 1;
  for (uint32_t rest = value; rest >= 10; rest /= 10) ++digits;
  for (char* p = out + digits; p != out; value /= 10) *--p = static_cast<char>('0' + value % 10);
  return out + digits;
}

inline void AppendDecimal(std::string& out, int32_t number) {
  char buffer[11];
  out.append(buffer, WriteDecimal(buffer, number));
}

// Builds the keys of one wave after another without building each whole,
// in a buffer of its own: no allocation, no length checks. What it writes,
// TakeKey takes apart (a test holds the two together).
class WaveKeyBuilder {
 public:
  void Wave(int32_t wave) {
    wavePart = Put(PutDecimal(Put(0, W::prefix), wave), W::middle);
    zombieNumber = 0;
  }
  // The type and row keys of zombie `zombie` of the current wave; the view
  // lasts until the next call.
  std::string_view TypeKey(int32_t zombie) {
    // Readers ask for one zombie after another: the digits count up in place.
    if (!(zombie > 1 && zombie - 1 == zombieNumber && CountUp())) zombiePart = PutDecimal(wavePart, zombie);
    zombieNumber = zombie;
    return {key, Put(zombiePart, W::type)};
  }
  std::string_view RowKey() { return {key, Put(zombiePart, W::row)}; }  // of the zombie last asked for

 private:
  using W = wave_keys::Words<char>;
  size_t Put(size_t at, std::string_view word) {
    std::memcpy(key + at, word.data(), word.size());
    return at + word.size();
  }
  // The zombie's digits one up; false when that takes one digit more.
  bool CountUp() {
    for (size_t i = zombiePart; i-- > wavePart;) {
      if (key[i] != '9') {
        ++key[i];
        return true;
      }
      key[i] = '0';
    }
    return false;
  }
  size_t PutDecimal(size_t at, int32_t number) { return static_cast<size_t>(WriteDecimal(key + at, number) - key); }

  // Both numbers at their longest (a sign and ten digits) fit.
  char key[W::prefix.size() + 11 + W::middle.size() + 11 + W::type.size()];
  size_t wavePart = 0, zombiePart = 0;
  int32_t zombieNumber = 0;  // whose digits stand before zombiePart
};

// The key without its suffix.
std::string WaveZombieKey(int32_t wave, int32_t zombie);
