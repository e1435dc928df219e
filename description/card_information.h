// Section 卡片信息: slots, switches and the three card lists; block 2.
#pragma once

#include <cstdint>

#include "compiled/level_document.h"
#include "description/description_file.h"
#include "description/read_recorder.h"
#include "description/records.h"

// The first eight items of a slot list fill the slots; a name that is no
// plant leaves its slot -1.
void ParseSlotCards(const KeyRead& list, Int32LE (&slotCards)[kSlotCardCount], ReadRecorder* recorder = nullptr);

// Marks each plant of a mark list until the first item that is not one.
void ApplyCardMarks(const KeyRead& list, uint8_t (&cards)[kCardFlagCount], ReadRecorder* recorder = nullptr);

// Fills `record` and registers it as block 2; nothing here can fail.
void ReadCardInformation(const DescriptionFile& file, LevelDocument& document, CardInfoRecord& record,
                         ReadRecorder* recorder = nullptr);
