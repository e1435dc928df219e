#include "description/wave_list.h"

#include <algorithm>

#include "compiled/buffer.h"
#include "description/keys.h"
#include "description/name_tables.h"

namespace {

void AppendDecimal(std::string& out, int32_t number) {
  char digits[12];
  char* end = digits + sizeof digits;
  char* p = end;
  auto value = static_cast<uint32_t>(number);
  if (number < 0) value = 0u - value;
  do *--p = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0);
  if (number < 0) *--p = '-';
  out.append(p, end);
}

}  // namespace

std::string WaveZombieKey(int32_t wave, int32_t zombie) {
  std::string key;  // short enough to stay in the string itself
  key += keys::kWavePrefix;
  AppendDecimal(key, wave);
  key += keys::kWaveZombie;
  AppendDecimal(key, zombie);
  return key;
}

std::optional<StepFailure> ReadWaveList(const DescriptionFile& file, int32_t waveCount,
                                        LevelDocument& document, WaveList& list) {
  list.clear();
  // A zombie takes an entry of the file, so this holds the list without
  // moving it; the part never written costs no memory.
  list.reserve(std::min<size_t>(file.EntryCount() + static_cast<size_t>(std::max(waveCount, 0)) + 1,
                                static_cast<size_t>(Buffer::kMaxBytes) / sizeof(WaveEntry) + 2));
  std::string key;  // built a part at a time: the wave's, the zombie's, the suffix
  for (int32_t wave = 1; wave <= waveCount; ++wave) {
    key.assign(keys::kWavePrefix);
    AppendDecimal(key, wave);
    key += keys::kWaveZombie;
    const size_t wavePart = key.size();
    for (int32_t zombie = 1;; ++zombie) {
      key.resize(wavePart);
      AppendDecimal(key, zombie);
      const size_t zombiePart = key.size();
      key += keys::kTypeSuffix;
      const std::string type = file.ReadProfileString(keys::kWaveInformation, key);
      if (type.empty()) break;
      const int32_t id = LookupId(ZombieNames, type);
      if (id < 0) return StepFailure{messages::kUnknownZombie, keys::kWaveInformation, key};
      // Every entry needs its own key in the file, so this bounds the list by
      // the file; past it the level could not be compiled anyway.
      if (static_cast<int64_t>(list.size() + 2) * 12 > Buffer::kMaxBytes)
        return StepFailure{messages::kLevelTooLarge, keys::kWaveInformation, key};
      key.resize(zombiePart);
      key += keys::kRowSuffix;
      list.push_back(WaveEntry{id, file.ReadProfileInt(keys::kWaveInformation, key, -1), 0});
    }
    list.push_back(WaveEntry{kEndOfWave, 0, 0});
  }
  list.push_back(WaveEntry{kEndOfList, 0, 0});
  document.AddBlock(kWaveListBlock, static_cast<int32_t>(list.size() * sizeof(WaveEntry)),
                    reinterpret_cast<const uint8_t*>(list.data()));
  return std::nullopt;
}
