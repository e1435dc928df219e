// Section 文件信息: level name, author and description.
#pragma once

#include <optional>
#include <string>

#include "description/description_file.h"
#include "description/messages.h"

struct FileInformation {
  std::u16string levelName;
  std::u16string author;
  std::u16string description;  // every "<br/>" already a line feed
};

// Fills `info`, or fails with the message of the first missing text.
std::optional<StepFailure> ReadFileInformation(const DescriptionFile& file, FileInformation& info);

// Replaces every "<br/>" by one line feed, left to right.
std::u16string ReplaceLineBreakMarkers(std::u16string_view text);
