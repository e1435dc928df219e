// The keys of the zombies of a wave: "第<wave>波僵尸<zombie>" and a suffix,
// numbers in plain decimal (no sign, no leading zero). Every zombie of a
// level asks for two of them, so building stays inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "description/keys.h"

inline void AppendDecimal(std::string& out, int32_t number) {
  char digits[12];
  char* end = digits + sizeof digits;
  char* p = end;
  auto value = static_cast<uint32_t>(number);
  if (number < 0) value = 0u - value;
  do *--p = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0);
  if (number < 0) *--p = '-';
  out.append(p, end);
}

// Builds the keys of one wave after another without building each whole.
class WaveKeyBuilder {
 public:
  void Wave(int32_t wave) {
    key.assign(keys::kWavePrefix);
    AppendDecimal(key, wave);
    key += keys::kWaveZombie;
    wavePart = key.size();
  }
  // The type and row keys of zombie `zombie` of the current wave.
  std::string_view TypeKey(int32_t zombie) {
    key.resize(wavePart);
    AppendDecimal(key, zombie);
    zombiePart = key.size();
    key += keys::kTypeSuffix;
    return key;
  }
  std::string_view RowKey() {  // of the zombie last asked for
    key.resize(zombiePart);
    key += keys::kRowSuffix;
    return key;
  }

 private:
  std::string key;
  size_t wavePart = 0, zombiePart = 0;
};

// The key without its suffix.
std::string WaveZombieKey(int32_t wave, int32_t zombie);
