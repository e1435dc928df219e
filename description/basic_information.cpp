/*
 * Fills the record of block 0 by walking the rules for that block and stops at the first setting
 * that fails, which may leave the record partly filled but adds no block.
 */
#include "description/basic_information.h"

#include "description/format_rules.h"
#include "description/key_reader.h"

std::optional<StepFailure> ReadBasicInformation(const DescriptionFile& file, LevelDocument& document,
                                                BasicInfoRecord& record, ReadRecorder* recorder) {
  for (const KeyRule& rule : RulesFilling(kBasicInfoBlock)) {
    int32_t value = 0;
    if (auto failure = ReadSetting(file, rule, recorder, value)) return failure;
    record.*rule.field.basic = value;
  }
  document.AddBlock(kBasicInfoBlock, sizeof(BasicInfoRecord), reinterpret_cast<const uint8_t*>(&record));
  return std::nullopt;
}
