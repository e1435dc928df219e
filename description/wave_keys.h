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

// `number` in decimal, written at the end of `buffer` (a sign and ten digits fit).
inline std::string_view Decimal(int32_t number, char (&buffer)[11]) {
  char* const end = buffer + sizeof buffer;
  char* p = end;
  auto value = static_cast<uint32_t>(number);
  if (number < 0) value = 0u - value;
  do *--p = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0);
  if (number < 0) *--p = '-';
  return {p, static_cast<size_t>(end - p)};
}

inline void AppendDecimal(std::string& out, int32_t number) {
  char buffer[11];
  out += Decimal(number, buffer);
}

// Builds the keys of one wave after another without building each whole,
// in a buffer of its own: no allocation, no length checks.
class WaveKeyBuilder {
 public:
  void Wave(int32_t wave) { wavePart = Put(PutDecimal(Put(0, keys::kWavePrefix), wave), keys::kWaveZombie); }
  // The type and row keys of zombie `zombie` of the current wave; the view
  // lasts until the next call.
  std::string_view TypeKey(int32_t zombie) {
    zombiePart = PutDecimal(wavePart, zombie);
    return {key, Put(zombiePart, keys::kTypeSuffix)};
  }
  std::string_view RowKey() { return {key, Put(zombiePart, keys::kRowSuffix)}; }  // of the zombie last asked for

 private:
  size_t Put(size_t at, std::string_view word) {
    std::memcpy(key + at, word.data(), word.size());
    return at + word.size();
  }
  size_t PutDecimal(size_t at, int32_t number) {
    char buffer[11];
    return Put(at, Decimal(number, buffer));
  }

  // Both numbers at their longest (a sign and ten digits) fit.
  char key[keys::kWavePrefix.size() + 11 + keys::kWaveZombie.size() + 11 + keys::kTypeSuffix.size()];
  size_t wavePart = 0, zombiePart = 0;
};

// The key without its suffix.
std::string WaveZombieKey(int32_t wave, int32_t zombie);
