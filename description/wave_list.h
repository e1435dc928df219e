// The zombies of every wave in section 波数信息: block 1.
#pragma once

#include <optional>

#include "compiled/level_document.h"
#include "description/description_file.h"
#include "description/messages.h"
#include "description/read_recorder.h"
#include "description/records.h"

// Reads waves 1 to waveCount until each one's first gap; registers the list
// as block 1 once it is complete.
std::optional<StepFailure> ReadWaveList(const DescriptionFile& file, int32_t waveCount, LevelDocument& document,
                                        WaveList& list, ReadRecorder* recorder = nullptr);
