// How lvbtool and the page tell an author why a description does not compile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "description/description_file.h"
#include "description/messages.h"

struct CompileFault {
  std::optional<uint32_t> line;  // of the key at fault, when the file has it
  std::u16string message;        // the compiler's message and the key it is about
};

CompileFault DescribeFailure(const DescriptionFile& file, const StepFailure& failure);

// For a level whose compiled file would pass the format's size limit.
inline std::u16string TooLargeMessage() { return MessageText(messages::kLevelTooLarge); }
