#include "report/summary.h"

#include "description/name_tables.h"
#include "report/chart.h"
#include "report/dump.h"
#include "report/level_records.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

std::u16string Named(const NameTable& table, int32_t id) {
  const std::string_view name = CanonicalName(table, id);
  return name.empty() ? u"未知（" + DecimalText(id) + u"）" : AnsiToWide(name);
}

}  // namespace

std::vector<SummaryLine> SummarizeLevel(const CompiledLevel& level) {
  const LevelRecords records = DecodeRecords(level);
  std::vector<SummaryLine> lines{
      {u"关卡名", level.levelName}, {u"作者名", level.author}, {u"关卡简介", level.description}};
  if (records.basicInfo) {
    lines.push_back({u"关卡背景", Named(SceneNames, records.basicInfo->sceneId)});
    lines.push_back({u"关卡难度", Named(DifficultyNames, records.basicInfo->difficultyId)});
  }
  if (records.waveList) {
    if (const auto waves = SplitWaves(*records.waveList)) {
      const WaveTotals totals = CountWaves(*waves);
      lines.push_back({u"波数", DecimalText(static_cast<int64_t>(totals.waves)) + u" 波，" +
                                    DecimalText(totals.zombies) + u" 只僵尸，" +
                                    DecimalText(static_cast<int64_t>(totals.flagWaves)) + u" 个旗帜波"});
    }
  }
  if (records.basicInfo) lines.push_back({u"开始阳光", DecimalText(records.basicInfo->startingSun)});
  if (records.cardInfo) {
    lines.push_back({u"卡槽数量", DecimalText(records.cardInfo->slotCount)});
    std::u16string cards;
    for (const Int32LE& card : records.cardInfo->slotCards) {
      if (card == -1) continue;
      if (!cards.empty()) cards += u"、";
      cards += Named(PlantNames, card);
    }
    lines.push_back({u"卡槽卡片", cards.empty() ? u"无" : cards});
  }
  const std::string date = UtcDate(level.timeStamp);
  lines.push_back({u"时间戳", DecimalText(level.timeStamp) + u"（" + std::u16string(date.begin(), date.end()) + u"）"});
  lines.push_back({u"校验和", level.ChecksumValid() ? u"正确" : u"不正确"});
  return lines;
}
