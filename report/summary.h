// A few lines about a compiled level, for people: what an author checks after compiling.
#pragma once

#include <string>
#include <vector>

#include "compiled/level_reader.h"
#include "report/texts.h"

struct SummaryLine {
  std::u16string label, value;
};

// Names, scene, difficulty, waves, sun and cards, time stamp and checksum;
// a block that does not decode is left out.
// A level compiled from a description just now has no time stamp or checksum
// worth telling: kLevelOnly leaves them out.
enum class SummaryOf { kFile, kLevelOnly };
std::vector<SummaryLine> SummarizeLevel(const CompiledLevel& level, Language language = Language::kChinese,
                                        SummaryOf of = SummaryOf::kFile);
