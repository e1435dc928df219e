// Section 基础信息 and the wave count: block 0.
#pragma once

#include <optional>

#include "compiled/level_document.h"
#include "description/description_file.h"
#include "description/messages.h"
#include "description/read_recorder.h"
#include "description/records.h"

// Fills `record` and registers it as block 0 as its last act.
std::optional<StepFailure> ReadBasicInformation(const DescriptionFile& file, LevelDocument& document,
                                                BasicInfoRecord& record, ReadRecorder* recorder = nullptr);
