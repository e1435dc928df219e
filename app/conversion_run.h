// One conversion: the dialogue, the section steps in their order, the failure path.
#pragma once

#include <optional>
#include <string>

#include "compiled/level_document.h"
#include "description/basic_information.h"
#include "description/card_information.h"
#include "description/file_information.h"
#include "description/wave_list.h"
#include "platform/console.h"

// Everything one run holds. The document points into the records, so the run
// keeps them in place until the file is written.
struct ConversionRun {
  std::string descriptionPath;
  FileInformation fileInformation;
  std::optional<LevelDocument> document;
  BasicInfoRecord basicInfo{};
  WaveList waveList;
  CardInfoRecord cardInfo{};
  std::string outputPath;

  ConversionRun() = default;
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;
};

// Runs the section steps on a parsed description and creates the document.
// Fills `run` up to the first failure, which it returns.
std::optional<StepFailure> ReadDescription(const DescriptionFile& file, ConversionRun& run);

// The whole dialogue on `console`. Returns the process's exit status (always 0).
int RunConversion(Console& console, const Clock& clock = SystemClock);

// A line up to its line feed (a carriage return before it belongs to the line end).
std::string ReadLine(Console& console);
// One word after any white space; the rest of the line stays unread.
std::string ReadWord(Console& console);
