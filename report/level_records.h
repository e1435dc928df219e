// The records of a compiled level read back from its blocks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "compiled/level_reader.h"
#include "description/basic_information.h"
#include "description/card_information.h"
#include "description/wave_list.h"

struct LevelRecords {
  std::optional<BasicInfoRecord> basicInfo;  // block 0, when it is 56 bytes
  std::optional<WaveList> waveList;          // block 1, when it is whole entries
  std::optional<CardInfoRecord> cardInfo;    // block 2, when it is 152 bytes
};

LevelRecords DecodeRecords(const CompiledLevel& level);

// The waves of a wave list: each wave's zombies, without the markers.
// Nullopt when the list is not a sequence of waves closed by the end marker,
// or a marker carries a row.
std::optional<std::vector<std::vector<WaveEntry>>> SplitWaves(const WaveList& list);
