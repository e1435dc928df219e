/*
 * Reads one setting by its rule and turns it into the number to store. ReadSetting reports the
 * read to the recorder first and then asks FaultAt whether a bad value ends the run.
 */
#include "description/key_reader.h"

#include <string>

std::optional<StepFailure> FaultAt(const KeyRead& read, ReadRecorder* recorder) {
  StepFailure failure{read.rule.failure, read.rule.section, std::string(read.key)};
  if (recorder && recorder->ReadOnAfter(read, failure)) return std::nullopt;
  return failure;
}

std::optional<StepFailure> ReadSetting(const DescriptionFile& file, const KeyRule& rule, ReadRecorder* recorder,
                                       int32_t& stored) {
  std::string value;
  bool faulty = false;
  switch (rule.kind) {
    case KeyKind::kSceneName:
    case KeyKind::kDifficultyName:
      value = file.ReadProfileString(rule.section, rule.key);
      stored = LookupId(*rule.names, value);
      faulty = stored < 0;
      break;
    case KeyKind::kYesSwitch:
    case KeyKind::kNoSwitch:
    case KeyKind::kRouteWord:
      value = file.ReadProfileString(rule.section, rule.key);
      // Works only for a `whenWord` of 0 or 1, as it flips one into the other.
      stored = MatchesWord(value, rule.word) ? rule.whenWord : 1 - rule.whenWord;
      break;
    case KeyKind::kInteger:
      // The text of the value is fetched only for a recorder; the number does not depend on it.
      stored = file.ReadProfileInt(rule.section, rule.key, rule.absent, recorder ? &value : nullptr);
      faulty = stored > rule.most;
      break;
    default:  // texts, lists and wave keys have readers of their own
      stored = rule.absent;
      return std::nullopt;
  }
  const KeyRead read{rule, rule.key, value, stored};
  if (recorder) recorder->Read(read);
  if (!faulty) return std::nullopt;
  if (auto failure = FaultAt(read, recorder)) return failure;
  // Reached when the recorder reads on: a wave count of 12000 becomes 9999. An unknown name keeps
  // its negative id.
  if (rule.kind == KeyKind::kInteger) stored = rule.most;
  return std::nullopt;
}
