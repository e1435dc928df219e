#include "description/read_description.h"

std::optional<StepFailure> ReadDescription(const DescriptionFile& file, DescribedLevel& level) {
  if (auto failure = ReadFileInformation(file, level.fileInformation)) return failure;
  const FileInformation& info = level.fileInformation;
  level.document.emplace(info.levelName, info.description, std::u16string(kVersion), info.author);
  if (auto failure = ReadBasicInformation(file, *level.document, level.basicInfo)) return failure;
  if (auto failure = ReadWaveList(file, level.basicInfo.waveCount, *level.document, level.waveList))
    return failure;
  ReadCardInformation(file, *level.document, level.cardInfo);
  return std::nullopt;
}
