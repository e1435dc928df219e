#include "compiled/level_checksum.h"

#include <array>

namespace {

std::array<uint32_t, 256> BuildTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 24;
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    table[i] = c;
  }
  return table;
}

}  // namespace

uint32_t LevelChecksum(uint32_t seed, const uint8_t* bytes, int64_t count) {
  static const std::array<uint32_t, 256> table = BuildTable();  // built once, on first use
  uint32_t crc = seed;
  for (int64_t i = 0; i < count; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
  return crc;
}
