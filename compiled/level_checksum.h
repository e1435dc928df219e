// CRC-32, most significant bit first, polynomial 0x04C11DB7, caller's seed, no final XOR.
#pragma once

#include <cstdint>

uint32_t LevelChecksum(uint32_t seed, const uint8_t* bytes, int64_t count);
