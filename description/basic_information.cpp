#include "description/basic_information.h"

#include "description/keys.h"
#include "description/name_tables.h"

std::optional<StepFailure> ReadBasicInformation(const DescriptionFile& file, LevelDocument& document,
                                                BasicInfoRecord& record) {
  const auto text = [&](std::string_view key) {
    return file.ReadProfileString(keys::kBasicInformation, key);
  };
  const auto number = [&](std::string_view key) {
    return file.ReadProfileInt(keys::kBasicInformation, key, 0);
  };
  const auto isYes = [&](std::string_view key) { return MatchesWord(text(key), keys::kYes) ? 1 : 0; };

  const int32_t scene = LookupId(SceneNames, text(keys::kScene));
  if (scene < 0) return StepFailure{messages::kUnknownScene, keys::kBasicInformation, std::string(keys::kScene)};
  record.sceneId = scene;
  const int32_t difficulty = LookupId(DifficultyNames, text(keys::kDifficulty));
  if (difficulty < 0)
    return StepFailure{messages::kUnknownDifficulty, keys::kBasicInformation, std::string(keys::kDifficulty)};
  record.difficultyId = difficulty;
  record.selectedRoute = MatchesWord(text(keys::kRoute), keys::kGuidedRoute) ? 0 : 1;
  record.slotVoid = isYes(keys::kSlotVoid);
  record.cartVoid = isYes(keys::kCartVoid);
  record.sunVoid = isYes(keys::kSunVoid);
  record.bonusVoid = isYes(keys::kBonusVoid);
  const int32_t waveCount = file.ReadProfileInt(keys::kWaveInformation, keys::kWaveCount, 0);
  if (waveCount > kMaxWaveCount)
    return StepFailure{messages::kTooManyWaves, keys::kWaveInformation, std::string(keys::kWaveCount)};
  record.waveCount = waveCount;
  record.slotBonus = number(keys::kSlotBonus);
  record.sunBonus = number(keys::kSunBonus);
  record.cartBonus = number(keys::kCartBonus);
  record.passiveBonus = number(keys::kPassiveBonus);
  record.activeBonus = number(keys::kActiveBonus);
  record.startingSun = number(keys::kStartingSun);

  document.AddBlock(kBasicInfoBlock, sizeof(BasicInfoRecord), reinterpret_cast<const uint8_t*>(&record));
  return std::nullopt;
}
