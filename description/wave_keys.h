// The keys of the zombies of a wave: "第<wave>波僵尸<zombie>" and a suffix,
// numbers in plain decimal (no sign, no leading zero). Every zombie of a
// level asks for two of them, so building stays inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "description/keys.h"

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
// in a buffer of its own: no allocation, no length checks.
class WaveKeyBuilder {
 public:
  void Wave(int32_t wave) {
    wavePart = Put(PutDecimal(Put(0, keys::kWavePrefix), wave), keys::kWaveZombie);
    zombieNumber = 0;
  }
  // The type and row keys of zombie `zombie` of the current wave; the view
  // lasts until the next call.
  std::string_view TypeKey(int32_t zombie) {
    // Readers ask for one zombie after another: the digits count up in place.
    if (!(zombie > 1 && zombie - 1 == zombieNumber && CountUp())) zombiePart = PutDecimal(wavePart, zombie);
    zombieNumber = zombie;
    return {key, Put(zombiePart, keys::kTypeSuffix)};
  }
  std::string_view RowKey() { return {key, Put(zombiePart, keys::kRowSuffix)}; }  // of the zombie last asked for

 private:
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
  char key[keys::kWavePrefix.size() + 11 + keys::kWaveZombie.size() + 11 + keys::kTypeSuffix.size()];
  size_t wavePart = 0, zombiePart = 0;
  int32_t zombieNumber = 0;  // whose digits stand before zombiePart
};

// The key without its suffix.
std::string WaveZombieKey(int32_t wave, int32_t zombie);
