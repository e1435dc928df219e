// The zombies of every wave in section 波数信息: block 1.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "compiled/level_document.h"
#include "compiled/little_endian.h"
#include "description/description_file.h"
#include "description/messages.h"

struct WaveEntry {
  Int32LE zombieId;  // or kEndOfWave, kEndOfList
  Int32LE row;       // -1 when the row key is absent; 0 in markers
  Int32LE reserved;
};
static_assert(sizeof(WaveEntry) == 12);

inline constexpr int32_t kEndOfWave = -1;
inline constexpr int32_t kEndOfList = -2;
inline constexpr BlockId kWaveListBlock = 1;

using WaveList = std::vector<WaveEntry>;

// "第<wave>波僵尸<zombie>" in GBK, numbers in full decimal.
std::string WaveZombieKey(int32_t wave, int32_t zombie);

// Reads waves 1 to waveCount until each one's first gap; registers the list
// as block 1 once it is complete.
std::optional<StepFailure> ReadWaveList(const DescriptionFile& file, int32_t waveCount,
                                        LevelDocument& document, WaveList& list);
