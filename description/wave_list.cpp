#include "description/wave_list.h"

#include <algorithm>
#include <string>

#include "compiled/buffer.h"
#include "description/format_rules.h"
#include "description/key_reader.h"

std::optional<StepFailure> ReadWaveList(const DescriptionFile& file, int32_t waveCount, LevelDocument& document,
                                        WaveList& list, ReadRecorder* recorder) {
  const KeyRule& typeRule = RuleOfKind(KeyKind::kWaveZombieType);
  const KeyRule& rowRule = RuleOfKind(KeyKind::kWaveZombieRow);
  // Held here: every zombie reads them, and the compiler cannot know the
  // table stays as it is across the calls.
  const std::string_view section = typeRule.section, rowSection = rowRule.section;
  const NameTable& zombies = *typeRule.names;
  const int32_t noRow = rowRule.absent;
  list.clear();
  // A zombie takes an entry of the file, so this holds the list without
  // moving it; the part never written costs no memory.
  list.reserve(std::min<size_t>(file.EntryCount() + static_cast<size_t>(std::max(waveCount, 0)) + 1,
                                static_cast<size_t>(Buffer::kMaxBytes) / sizeof(WaveEntry) + 2));
  WaveKeyBuilder keys;
  DescriptionFile::Reader reader(file);  // the keys come in file order
  std::string rowText;                   // for a recorder only
  for (int32_t wave = 1; wave <= waveCount; ++wave) {
    keys.Wave(wave);
    for (int32_t zombie = 1;; ++zombie) {
      const std::string_view typeKey = keys.TypeKey(zombie);
      const std::string_view type = reader.View(section, typeKey);
      const int32_t id = type.empty() ? kEndOfWave : LookupId(zombies, type);
      if (recorder) recorder->Read(KeyRead{typeRule, typeKey, type, id});
      if (type.empty()) {
        if (recorder) recorder->WaveEnded(wave, zombie);
        break;
      }
      if (id < 0)
        if (auto failure = FaultAt(KeyRead{typeRule, typeKey, type, id}, recorder)) return failure;
      // Every entry needs its own key in the file, so this bounds the list by
      // the file; past it the level could not be compiled anyway.
      if (static_cast<int64_t>(list.size() + 2) * 12 > Buffer::kMaxBytes)
        return StepFailure{messages::kLevelTooLarge, section, std::string(typeKey)};
      const std::string_view rowKey = keys.RowKey();
      const int32_t row = reader.Int(rowSection, rowKey, noRow, recorder ? &rowText : nullptr);
      if (recorder) recorder->Read(KeyRead{rowRule, rowKey, rowText, row});
      if (id >= 0) list.push_back(WaveEntry{id, row, 0});
    }
    list.push_back(WaveEntry{kEndOfWave, 0, 0});
  }
  list.push_back(WaveEntry{kEndOfList, 0, 0});
  document.AddBlock(kWaveListBlock, static_cast<int32_t>(list.size() * sizeof(WaveEntry)),
                    reinterpret_cast<const uint8_t*>(list.data()));
  return std::nullopt;
}
