// What the section readers fill: the three texts and the records that become
// blocks 0 to 2 of the compiled level, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compiled/level_document.h"
#include "compiled/little_endian.h"

struct FileInformation {
  std::u16string levelName;
  std::u16string author;
  std::u16string description;  // every "<br/>" already a line feed
};

inline constexpr BlockId kBasicInfoBlock = 0;
inline constexpr BlockId kWaveListBlock = 1;
inline constexpr BlockId kCardInfoBlock = 2;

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

struct WaveEntry {
  Int32LE zombieId;  // or kEndOfWave, kEndOfList
  Int32LE row;       // -1 when the row key is absent; 0 in markers
  Int32LE reserved;
};
static_assert(sizeof(WaveEntry) == 12);

inline constexpr int32_t kEndOfWave = -1;
inline constexpr int32_t kEndOfList = -2;

using WaveList = std::vector<WaveEntry>;

inline constexpr int kSlotCardCount = 8;
inline constexpr int kCardFlagCount = 36;

struct CardInfoRecord {
  Int32LE slotCount;
  Int32LE noCardSelection;
  Int32LE noZombiePreview;
  Int32LE slotCards[kSlotCardCount];     // plant id, -1 for none
  uint8_t ownedCards[kCardFlagCount];    // index = plant id; 0 = not owned
  uint8_t allowedCards[kCardFlagCount];  // 0 = banned
  uint8_t forcedCards[kCardFlagCount];   // 1 = must be carried
};
static_assert(sizeof(CardInfoRecord) == 152);
static_assert(offsetof(CardInfoRecord, slotCards) == 12);
static_assert(offsetof(CardInfoRecord, ownedCards) == 44);
static_assert(offsetof(CardInfoRecord, allowedCards) == 80);
static_assert(offsetof(CardInfoRecord, forcedCards) == 116);
