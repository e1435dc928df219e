// The level's checksum taken sixteen bytes at a time by carry-less multiplication, where the processor has it
// (x86-64 with PCLMULQDQ); the table in level_checksum.cpp stays the rule and takes what this leaves.
#pragma once

#include <cstdint>

// Whether this build, on this processor, can fold.
bool CanFoldChecksum();

// Takes the longest run of whole sixteen-byte blocks at the start of `bytes` into `crc` (the checksum so far)
// and returns how many bytes it took: none where it cannot fold or for fewer than 64 bytes.
int64_t FoldChecksum(uint32_t& crc, const uint8_t* bytes, int64_t count);
