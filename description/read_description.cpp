#include "description/read_description.h"

std::optional<StepFailure> ReadDescription(const DescriptionFile& file, DescribedLevel& level, ReadRecorder* recorder) {
  if (auto failure = ReadFileInformation(file, level.fileInformation, recorder)) return failure;
  const FileInformation& info = level.fileInformation;
  level.document.emplace(info.levelName, info.description, std::u16string(kVersion), info.author);
  if (auto failure = ReadBasicInformation(file, *level.document, level.basicInfo, recorder)) return failure;
  if (auto failure = ReadWaveList(file, level.basicInfo.waveCount, *level.document, level.waveList, recorder))
    return failure;
  ReadCardInformation(file, *level.document, level.cardInfo, recorder);
  return std::nullopt;
}
