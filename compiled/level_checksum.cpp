#include "compiled/level_checksum.h"

#include <array>

#include "compiled/checksum_folding.h"

namespace {

// tables[0] is the byte-at-a-time table; tables[k] advances a byte through k
// further zero bytes, so sixteen bytes can be taken in one step.
using Tables = std::array<std::array<uint32_t, 256>, 16>;

Tables BuildTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 24;
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    t[0][i] = c;
  }
  for (int k = 1; k < 16; ++k)
    for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
  return t;
}

uint32_t TableChecksum(uint32_t seed, const uint8_t* bytes, int64_t count) {
  static const Tables tables = BuildTables();  // built once, on first use
  const auto& t = tables;
  uint32_t crc = seed;
  int64_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const uint8_t* b = bytes + i;
    crc ^=
        static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
    crc = t[15][crc >> 24] ^ t[14][(crc >> 16) & 0xFF] ^ t[13][(crc >> 8) & 0xFF] ^ t[12][crc & 0xFF] ^ t[11][b[4]] ^
          t[10][b[5]] ^ t[9][b[6]] ^ t[8][b[7]] ^ t[7][b[8]] ^ t[6][b[9]] ^ t[5][b[10]] ^ t[4][b[11]] ^ t[3][b[12]] ^
          t[2][b[13]] ^ t[1][b[14]] ^ t[0][b[15]];
  }
  for (; i < count; ++i) crc = (crc << 8) ^ t[0][((crc >> 24) ^ bytes[i]) & 0xFF];
  return crc;
}

}  // namespace

uint32_t LevelChecksum(ChecksumWay way, uint32_t seed, const uint8_t* bytes, int64_t count) {
  // Folding takes whole blocks of 16 from the start; the table the rest.
  const int64_t folded = way == ChecksumWay::kFolding ? FoldChecksum(seed, bytes, count) : 0;
  return TableChecksum(seed, bytes + folded, count - folded);
}

uint32_t LevelChecksum(uint32_t seed, const uint8_t* bytes, int64_t count) {
  return LevelChecksum(ChecksumWay::kFolding, seed, bytes, count);
}

uint32_t LevelChecksum(uint32_t seed, std::span<const OutputPiece> pieces) {
  uint32_t crc = seed;
  for (const OutputPiece& piece : pieces)
    crc = LevelChecksum(crc, static_cast<const uint8_t*>(piece.data), static_cast<int64_t>(piece.size));
  return crc;
}
