// Section 文件信息: level name, author and description.
#pragma once

#include <optional>
#include <string>

#include "description/description_file.h"
#include "description/messages.h"
#include "description/read_recorder.h"
#include "description/records.h"

// Fills `info`, or fails with the message of the first missing text.
std::optional<StepFailure> ReadFileInformation(const DescriptionFile& file, FileInformation& info,
                                               ReadRecorder* recorder = nullptr);

// Replaces every "<br/>" by one line feed, left to right.
std::u16string ReplaceLineBreakMarkers(std::u16string_view text);
// The way back, for showing a text on one line: every line feed as "<br/>".
std::u16string WithLineBreakMarkers(std::u16string_view text);
