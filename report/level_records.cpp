/*
 * Copies a compiled level's blocks into typed records and cuts the flat wave list into waves. A
 * record is filled only when its block exists with a fitting size, so one bad block leaves the
 * others readable.
 */
#include "report/level_records.h"

#include <cstring>

LevelRecords DecodeRecords(const CompiledLevel& level) {
  LevelRecords records;
  if (const auto b = level.Block(kBasicInfoBlock); b && b->bytes.size() == sizeof(BasicInfoRecord)) {
    records.basicInfo.emplace();
    std::memcpy(&*records.basicInfo, b->bytes.data(), sizeof(BasicInfoRecord));
  }
  if (const auto b = level.Block(kWaveListBlock); b && b->bytes.size() % sizeof(WaveEntry) == 0) {
    records.waveList.emplace(b->bytes.size() / sizeof(WaveEntry));
    // An empty block gives an empty list, not nullopt; its data pointer may be null, which memcpy
    // must not get.
    if (!b->bytes.empty()) std::memcpy(records.waveList->data(), b->bytes.data(), b->bytes.size());
  }
  if (const auto b = level.Block(kCardInfoBlock); b && b->bytes.size() == sizeof(CardInfoRecord)) {
    records.cardInfo.emplace();
    std::memcpy(&*records.cardInfo, b->bytes.data(), sizeof(CardInfoRecord));
  }
  return records;
}

std::optional<std::vector<std::vector<WaveEntry>>> SplitWaves(const WaveList& list) {
  std::vector<std::vector<WaveEntry>> waves;
  std::vector<WaveEntry> current;
  for (size_t i = 0; i < list.size(); ++i) {
    const WaveEntry& e = list[i];
    const bool marker = e.zombieId == kEndOfList || e.zombieId == kEndOfWave;
    if (marker && (e.row != 0 || e.reserved != 0)) return std::nullopt;  // markers carry nothing else
    if (e.zombieId == kEndOfList) {
      // The end marker must be last and follow a closed wave: zombie, end of wave, end of list
      // gives one wave; without the middle entry, nullopt.
      if (i + 1 != list.size() || !current.empty()) return std::nullopt;
      return waves;
    }
    if (e.zombieId == kEndOfWave) {
      waves.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(e);
    }
  }
  return std::nullopt;  // no end marker
}
