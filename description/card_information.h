// Section 卡片信息: slots, switches and the three card lists; block 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compiled/level_document.h"
#include "compiled/little_endian.h"
#include "description/description_file.h"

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

inline constexpr BlockId kCardInfoBlock = 2;

// The first eight comma-separated items fill the slots; an unknown name leaves its slot -1.
void ParseSlotCards(std::string_view value, Int32LE (&slotCards)[kSlotCardCount]);

// Marks each listed plant until the first item that is not a plant name.
void ApplyCardMarks(std::string_view value, uint8_t (&cards)[kCardFlagCount], uint8_t mark);

// Fills `record` and registers it as block 2; nothing here can fail.
void ReadCardInformation(const DescriptionFile& file, LevelDocument& document, CardInfoRecord& record);
