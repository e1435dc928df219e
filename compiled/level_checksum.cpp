#include "compiled/level_checksum.h"

#include <array>

namespace {

// tables[0] is the byte-at-a-time table; tables[k] advances a byte through k
// further zero bytes, so eight bytes can be taken in one step.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

Tables BuildTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 24;
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    t[0][i] = c;
  }
  for (int k = 1; k < 8; ++k)
    for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
  return t;
}

}  // namespace

uint32_t LevelChecksum(uint32_t seed, const uint8_t* bytes, int64_t count) {
  static const Tables tables = BuildTables();  // built once, on first use
  const auto& t = tables;
  uint32_t crc = seed;
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    crc ^= static_cast<uint32_t>(bytes[i]) << 24 | static_cast<uint32_t>(bytes[i + 1]) << 16 |
           static_cast<uint32_t>(bytes[i + 2]) << 8 | bytes[i + 3];
    crc = t[7][crc >> 24] ^ t[6][(crc >> 16) & 0xFF] ^ t[5][(crc >> 8) & 0xFF] ^ t[4][crc & 0xFF] ^ t[3][bytes[i + 4]] ^
          t[2][bytes[i + 5]] ^ t[1][bytes[i + 6]] ^ t[0][bytes[i + 7]];
  }
  for (; i < count; ++i) crc = (crc << 8) ^ t[0][((crc >> 24) ^ bytes[i]) & 0xFF];
  return crc;
}
