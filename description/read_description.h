// The section steps in their fixed order: a parsed description to a document.
#pragma once

#include <functional>
#include <optional>

#include "compiled/level_document.h"
#include "description/basic_information.h"
#include "description/card_information.h"
#include "description/file_information.h"
#include "description/read_recorder.h"
#include "description/wave_compile.h"
#include "description/wave_list.h"

// What the steps fill. The document points into the records, so they stay in
// place until the file is written.
struct DescribedLevel {
  FileInformation fileInformation;
  std::optional<LevelDocument> document;
  BasicInfoRecord basicInfo{};
  WaveList waveList;
  CardInfoRecord cardInfo{};

  DescribedLevel() = default;
  DescribedLevel(const DescribedLevel&) = delete;
  DescribedLevel& operator=(const DescribedLevel&) = delete;
};

// Runs the section steps and creates the document; fills `level` up to the
// first failure, which it returns. A recorder hears every read.
std::optional<StepFailure> ReadDescription(const DescriptionFile& file, DescribedLevel& level,
                                           ReadRecorder* recorder = nullptr);

// The same steps with the wave list compiled from entries met in a scan
// (wave_compile.h) in place of reading it key by key; `waveLine` gets the
// line of a zombie at fault.
std::optional<StepFailure> ReadDescription(const DescriptionFile& file, DescribedLevel& level, WaveCompile& waves,
                                           std::optional<uint32_t>& waveLine);

// The same steps with the wave list made by `readWaves` (from the count the
// steps read), for a tool that takes the wave section in a walk of its own.
using WaveStep = std::function<std::optional<StepFailure>(int32_t waveCount, LevelDocument& document, WaveList& list)>;
std::optional<StepFailure> ReadDescription(const DescriptionFile& file, DescribedLevel& level, ReadRecorder* recorder,
                                           const WaveStep& readWaves);
