// Reading one setting by its rule, as the section readers do.
#pragma once

#include <cstdint>
#include <optional>

#include "description/description_file.h"
#include "description/format_rules.h"
#include "description/messages.h"
#include "description/read_recorder.h"

// A name, a switch or an integer: sets `stored` to what a compile stores for
// it, or yields the fault a compile stops at. When the recorder reads on
// past a fault, `stored` is the nearest good value (-1 for a name, the
// largest accepted integer) and there is no fault.
std::optional<StepFailure> ReadSetting(const DescriptionFile& file, const KeyRule& rule, ReadRecorder* recorder,
                                       int32_t& stored);

// The fault a compile stops at for this read, unless the recorder reads on.
std::optional<StepFailure> FaultAt(const KeyRead& read, ReadRecorder* recorder);
