// Section 基础信息 and the wave count: block 0.
#pragma once

#include <cstddef>
#include <optional>

#include "compiled/level_document.h"
#include "compiled/little_endian.h"
#include "description/description_file.h"
#include "description/messages.h"

struct BasicInfoRecord {
  Int32LE sceneId;
  Int32LE difficultyId;
  Int32LE selectedRoute;
  Int32LE slotVoid;
  Int32LE cartVoid;
  Int32LE sunVoid;
  Int32LE bonusVoid;
  Int32LE waveCount;
  Int32LE slotBonus;
  Int32LE sunBonus;
  Int32LE cartBonus;
  Int32LE passiveBonus;
  Int32LE activeBonus;
  Int32LE startingSun;
};
static_assert(sizeof(BasicInfoRecord) == 56);
static_assert(offsetof(BasicInfoRecord, waveCount) == 28);
static_assert(offsetof(BasicInfoRecord, startingSun) == 52);

inline constexpr BlockId kBasicInfoBlock = 0;
inline constexpr int32_t kMaxWaveCount = 9999;

// Fills `record` and registers it as block 0 as its last act.
std::optional<StepFailure> ReadBasicInformation(const DescriptionFile& file, LevelDocument& document,
                                                BasicInfoRecord& record);
