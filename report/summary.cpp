/*
 * Turns a compiled level into labelled lines in the asked language. SummarizeLevel takes the three
 * texts straight from the level and the scene, waves, sun and cards from the blocks DecodeRecords
 * could decode, so a missing block costs only its own lines. Ids go through Named, and the time
 * stamp and checksum come last, where SummaryOf can cut them off.
 */
#include "report/summary.h"

#include "description/name_tables.h"
#include "report/chart.h"
#include "report/dump.h"
#include "report/level_records.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

std::u16string Named(const NameTable& table, int32_t id, Language language) {
  // With an empty canonical name the id's number is shown instead, inside the text for unknown
  // ids.
  const std::string_view name = CanonicalName(table, id);
  return name.empty() ? Say(language, Text::kSummaryUnknown, {DecimalText(id)}) : AnsiToWide(name);
}

}  // namespace

std::vector<SummaryLine> SummarizeLevel(const CompiledLevel& level, Language language, SummaryOf of) {
  const LevelRecords records = DecodeRecords(level);
  const auto label = [&](Text id) { return std::u16string(TextOf(language, id)); };
  std::vector<SummaryLine> lines{{label(Text::kLevelName), level.levelName},
                                 {label(Text::kAuthor), level.author},
                                 {label(Text::kDescription), level.description}};
  if (records.basicInfo) {
    lines.push_back({label(Text::kScene), Named(SceneNames, records.basicInfo->sceneId, language)});
    lines.push_back({label(Text::kDifficulty), Named(DifficultyNames, records.basicInfo->difficultyId, language)});
  }
  if (records.waveList) {
    // The wave list can be there and still not split into waves; then the line is left out.
    if (const auto waves = SplitWaves(*records.waveList)) {
      const WaveTotals totals = CountWaves(*waves);
      lines.push_back({label(Text::kSummaryWaves),
                       Say(language, Text::kSummaryWaveCounts,
                           {DecimalText(static_cast<int64_t>(totals.waves)), DecimalText(totals.zombies),
                            DecimalText(static_cast<int64_t>(totals.flagWaves))})});
    }
  }
  // Apart from the scene and difficulty only so that the sun comes after the waves.
  if (records.basicInfo) lines.push_back({label(Text::kStartingSun), DecimalText(records.basicInfo->startingSun)});
  if (records.cardInfo) {
    lines.push_back({label(Text::kSlotCount), DecimalText(records.cardInfo->slotCount)});
    std::u16string cards;
    for (const Int32LE& card : records.cardInfo->slotCards) {
      // -1 stands for no card; it gets neither a name nor a separator.
      if (card == -1) continue;
      if (!cards.empty()) cards += TextOf(language, Text::kListSeparator);
      cards += Named(PlantNames, card, language);
    }
    // With no slot filled the line still appears, with the word for none.
    lines.push_back({label(Text::kSlotCards), cards.empty() ? label(Text::kNone) : cards});
  }
  if (of == SummaryOf::kLevelOnly) return lines;
  const std::string date = UtcDate(level.timeStamp);
  lines.push_back(
      {label(Text::kTimeStamp),
       Say(language, Text::kWithId, {DecimalText(level.timeStamp), std::u16string(date.begin(), date.end())})});
  lines.push_back({label(Text::kChecksum),
                   label(level.ChecksumValid() ? Text::kSummaryChecksumRight : Text::kSummaryChecksumWrong)});
  return lines;
}
