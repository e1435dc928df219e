// CRC-32, most significant bit first, polynomial 0x04C11DB7, caller's seed, no final XOR.
#pragma once

#include <cstdint>
#include <span>

#include "platform/output_file.h"

uint32_t LevelChecksum(uint32_t seed, const uint8_t* bytes, int64_t count);
// The same over the pieces' bytes in turn, as if joined: each piece goes on from the last one's value.
uint32_t LevelChecksum(uint32_t seed, std::span<const OutputPiece> pieces);

// The two ways to the same value: the table, which states the rule, and folding by carry-less multiplication
// (x86-64 processors that have it; elsewhere it is the table). LevelChecksum takes the fastest; tests choose.
enum class ChecksumWay { kTable, kFolding };
uint32_t LevelChecksum(ChecksumWay way, uint32_t seed, const uint8_t* bytes, int64_t count);
