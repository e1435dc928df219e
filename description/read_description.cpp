/*
 * Lets three entry points share one template that runs the steps and stops at the first failure.
 * They differ in where the wave list comes from: each passes a lambda, called with the wave count
 * once basic information has been read. By then the document exists, so the lambdas may
 * dereference it.
 */
#include "description/read_description.h"

namespace {

// The steps in their order; `readWaves(waveCount)` fills the wave list.
template <typename ReadWaves>
std::optional<StepFailure> ReadSteps(const DescriptionFile& file, DescribedLevel& level, ReadRecorder* recorder,
                                     ReadWaves&& readWaves) {
  if (auto failure = ReadFileInformation(file, level.fileInformation, recorder)) return failure;
  const FileInformation& info = level.fileInformation;
  // Needs the texts just read and must precede the steps below, which dereference the document.
  // emplace replaces one left from an earlier run.
  level.document.emplace(info.levelName, info.description, std::u16string(kVersion), info.author);
  if (auto failure = ReadBasicInformation(file, *level.document, level.basicInfo, recorder)) return failure;
  if (auto failure = readWaves(level.basicInfo.waveCount)) return failure;
  ReadCardInformation(file, *level.document, level.cardInfo, recorder);
  return std::nullopt;
}

}  // namespace

std::optional<StepFailure> ReadDescription(const DescriptionFile& file, DescribedLevel& level, ReadRecorder* recorder) {
  return ReadSteps(file, level, recorder, [&](int32_t waveCount) {
    return ReadWaveList(file, waveCount, *level.document, level.waveList, recorder);
  });
}

std::optional<StepFailure> ReadDescription(const DescriptionFile& file, DescribedLevel& level, WaveCompile& waves,
                                           std::optional<uint32_t>& waveLine) {
  // Finish may move its entries into `level.waveList`, so `waves` needs a Reset before it serves
  // another file.
  return ReadSteps(file, level, nullptr, [&](int32_t waveCount) {
    return waves.Finish(waveCount, *level.document, level.waveList, waveLine);
  });
}

std::optional<StepFailure> ReadDescription(const DescriptionFile& file, DescribedLevel& level, ReadRecorder* recorder,
                                           const WaveStep& readWaves) {
  return ReadSteps(file, level, recorder,
                   [&](int32_t waveCount) { return readWaves(waveCount, *level.document, level.waveList); });
}
