#include "description/wave_compile.h"

#include <algorithm>
#include <string>

#include "compiled/buffer.h"
#include "description/format_rules.h"

namespace {

const KeyRule& TypeRule() {
  static const KeyRule& rule = RuleOfKind(KeyKind::kWaveZombieType);
  return rule;
}

// What a read of a type key gives the walk: an empty one ends the wave.
int32_t TypeValue(std::string_view value, int32_t unknown) {
  if (value.empty()) return kEndOfWave;
  const int32_t id = LookupId(*TypeRule().names, value);
  return id < 0 ? unknown : id;
}

std::string TypeKey(uint32_t wave, uint32_t zombie) {
  return WaveZombieKey(static_cast<int32_t>(wave), static_cast<int32_t>(zombie)) + std::string(TypeRule().key);
}

// The first zombie a walk cannot add: its entry and the two after it would
// pass what a compiled file holds.
constexpr size_t kFirstTooMany = static_cast<size_t>(Buffer::kMaxBytes / 12) - 1;
static_assert((kFirstTooMany + 2) * 12 > Buffer::kMaxBytes && (kFirstTooMany + 1) * 12 <= Buffer::kMaxBytes);

StepFailure TooLargeAt(uint32_t wave, uint32_t zombie) {
  return StepFailure{messages::kLevelTooLarge, TypeRule().section, TypeKey(wave, zombie)};
}

}  // namespace

StepFailure UnknownZombieAt(uint32_t wave, uint32_t zombie) {
  return StepFailure{TypeRule().failure, TypeRule().section, TypeKey(wave, zombie)};
}

void WaveCompile::Reset(uint64_t fileBytes) {
  *this = WaveCompile();
  // A zombie's lines take some 40 bytes at the least one writes; room never
  // written costs no memory, and a file of other lines leaves it unwritten.
  const auto expected = static_cast<size_t>(std::min<uint64_t>(fileBytes / 16 + 16, uint64_t{1} << 22));
  built.reserve(expected);
  rowGiven.reserve(expected);
}

void WaveCompile::AddByTheRule(uint32_t wave, uint32_t zombie, bool row, std::string_view value, uint32_t line) {
  if (inOrder) {
    if (AddInOrder(wave, zombie, row, value, line)) return;
    FallBack();
  }
  records.push_back(Record{KeyOf(wave, zombie, row), row ? RowValue(value) : TypeValue(value, kUnknown), line});
}

// Closes the waves before it (those skipped have no zombie).
void WaveCompile::StartWave(uint32_t wave) {
  while (waves.size() <= wave) {
    if (waves.size() > 1) {
      built.push_back(WaveEntry{kEndOfWave, 0, 0});
      rowGiven.push_back(0);
    }
    Wave next;
    next.start = static_cast<uint32_t>(built.size());
    waves.push_back(next);
  }
}

bool WaveCompile::AddInOrder(uint32_t wave, uint32_t zombie, bool row, std::string_view value, uint32_t line) {
  if (wave >= waves.size()) {
    if (row) return false;  // a row before its type
    StartWave(wave);
  }
  Wave& at = waves[wave];
  if (row) {
    if (zombie <= at.zombies) {
      const size_t entry = at.start + zombie - 1;
      if (!rowGiven[entry]) {
        built[entry].row = RowValue(value);
        rowGiven[entry] = 1;
      }
      return true;
    }
    // Its type is empty, or it stands past the zombie whose type is: never read.
    return at.ended;
  }
  if (zombie <= at.zombies || at.ended) return true;  // a repeated key, or past the wave's end
  if (zombie != at.zombies + 1) return false;         // after a gap that may yet be filled
  const int32_t id = TypeValue(value, kUnknown);
  if (id == kEndOfWave) {
    at.ended = true;
    return true;
  }
  if (wave + 1 != waves.size()) return false;  // an earlier wave grows
  if (id == kUnknown && !firstUnknown) firstUnknown = Unknown{wave, zombie, line, static_cast<uint32_t>(built.size())};
  built.push_back(WaveEntry{id, kNoRow, 0});
  rowGiven.push_back(0);
  ++at.zombies;
  return true;
}

// What the list holds so far, as the table's entries: what a walk of the
// table finds for every key the list has.
void WaveCompile::FallBack() {
  inOrder = false;
  for (uint32_t w = 1; w < waves.size(); ++w) {
    const Wave& wave = waves[w];
    for (uint32_t z = 1; z <= wave.zombies; ++z) {
      const size_t entry = wave.start + z - 1;
      // Every other entry here came before anything the table gets later.
      const uint32_t line = firstUnknown && firstUnknown->at == entry ? firstUnknown->line : 0;
      records.push_back(Record{KeyOf(w, z, false), built[entry].zombieId, line});
      if (rowGiven[entry]) records.push_back(Record{KeyOf(w, z, true), built[entry].row, 0});
    }
    if (wave.ended) records.push_back(Record{KeyOf(w, wave.zombies + 1, false), kEndOfWave, 0});
  }
  WaveList().swap(built);
  std::vector<uint8_t>().swap(rowGiven);
  std::vector<Wave>().swap(waves);
}

std::optional<StepFailure> WaveCompile::Finish(int32_t waveCount, LevelDocument& document, WaveList& list,
                                               std::optional<uint32_t>& faultLine) {
  faultLine.reset();
  auto failure = inOrder ? FinishInOrder(waveCount, list, faultLine) : FinishTable(waveCount, list, faultLine);
  if (failure) return failure;
  document.AddBlock(kWaveListBlock, static_cast<int32_t>(list.size() * sizeof(WaveEntry)),
                    reinterpret_cast<const uint8_t*>(list.data()));
  return std::nullopt;
}

std::optional<StepFailure> WaveCompile::FinishInOrder(int32_t waveCount, WaveList& list,
                                                      std::optional<uint32_t>& faultLine) {
  const auto count = static_cast<uint32_t>(std::max(waveCount, 0));
  const auto builtWaves = static_cast<uint32_t>(waves.size() - 1);
  if (builtWaves > 0) built.push_back(WaveEntry{kEndOfWave, 0, 0});
  if (count < builtWaves) {
    built.resize(count == 0 ? 0 : waves[count + 1].start);
  } else {
    built.insert(built.end(), count - builtWaves, WaveEntry{kEndOfWave, 0, 0});
  }
  // The walk stops at the first of the two it meets.
  std::optional<size_t> tooMany;
  for (size_t i = kFirstTooMany; i < built.size(); ++i) {
    if (built[i].zombieId != kEndOfWave) {
      tooMany = i;
      break;
    }
  }
  if (firstUnknown && firstUnknown->wave <= count && (!tooMany || firstUnknown->at <= *tooMany)) {
    faultLine = firstUnknown->line;
    return UnknownZombieAt(firstUnknown->wave, firstUnknown->zombie);
  }
  if (tooMany) {
    const auto wave = std::upper_bound(waves.begin() + 1, waves.end(), *tooMany,
                                       [](size_t i, const Wave& w) { return i < w.start; }) -
                      1;
    return TooLargeAt(static_cast<uint32_t>(wave - waves.begin()), static_cast<uint32_t>(*tooMany - wave->start + 1));
  }
  built.push_back(WaveEntry{kEndOfList, 0, 0});
  list = std::move(built);
  return std::nullopt;
}

std::optional<StepFailure> WaveCompile::FinishTable(int32_t waveCount, WaveList& list,
                                                    std::optional<uint32_t>& faultLine) {
  // By key, and of one key the first in the file first.
  std::sort(records.begin(), records.end(),
            [](const Record& a, const Record& b) { return a.key != b.key ? a.key < b.key : a.line < b.line; });
  list.clear();
  size_t at = 0;
  // The first entry of `key`, else null; the walk asks for keys in order.
  const auto find = [&](uint64_t key) -> const Record* {
    while (at < records.size() && records[at].key < key) ++at;
    return at < records.size() && records[at].key == key ? &records[at] : nullptr;
  };
  for (uint32_t wave = 1; wave <= static_cast<uint32_t>(std::max(waveCount, 0)); ++wave) {
    for (uint32_t zombie = 1;; ++zombie) {
      const Record* type = find(KeyOf(wave, zombie, false));
      if (!type || type->value == kEndOfWave) break;
      if (type->value == kUnknown) {
        faultLine = type->line;
        return UnknownZombieAt(wave, zombie);
      }
      if (list.size() >= kFirstTooMany) return TooLargeAt(wave, zombie);
      const int32_t id = type->value;
      const Record* row = find(KeyOf(wave, zombie, true));
      list.push_back(WaveEntry{id, row ? row->value : kNoRow, 0});
    }
    list.push_back(WaveEntry{kEndOfWave, 0, 0});
  }
  list.push_back(WaveEntry{kEndOfList, 0, 0});
  std::vector<Record>().swap(records);
  return std::nullopt;
}
