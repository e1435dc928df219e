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
  if (!AddInOrder(wave, zombie, row, value, line))
    aside.push_back(Record{KeyOf(wave, zombie, row), row ? RowValue(value) : TypeValue(value, kUnknown), line});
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

// False: the list cannot take it now, nor lose it.
bool WaveCompile::AddInOrder(uint32_t wave, uint32_t zombie, bool row, std::string_view value, uint32_t line) {
  if (wave >= waves.size()) {
    if (row) return false;  // a row before its type
    StartWave(wave);
  }
  Wave& at = waves[wave];
  if (row) {
    if (zombie > at.zombies) return false;  // before its type
    const size_t entry = at.start + zombie - 1;
    if (!rowGiven[entry]) {
      built[entry].row = RowValue(value);
      rowGiven[entry] = 1;
    }
    return true;
  }
  if (zombie <= at.zombies) return true;          // a repeated key: the first wins
  if (at.ended) return zombie == at.zombies + 1;  // the empty type again; what lies past it waits
  if (zombie != at.zombies + 1) return false;     // after a gap that may yet be filled
  const int32_t id = TypeValue(value, kUnknown);
  if (id == kEndOfWave) {
    at.ended = true;
    return true;
  }
  if (wave + 1 != waves.size()) return false;  // an earlier wave grows
  if (id == kUnknown) unknowns.push_back(Unknown{wave, zombie, line, static_cast<uint32_t>(built.size())});
  built.push_back(WaveEntry{id, kNoRow, 0});
  rowGiven.push_back(0);
  ++at.zombies;
  return true;
}

std::optional<StepFailure> WaveCompile::Finish(int32_t waveCount, LevelDocument& document, WaveList& list,
                                               std::optional<uint32_t>& faultLine) {
  faultLine.reset();
  auto failure = aside.empty() ? FinishInOrder(waveCount, list, faultLine) : FinishMerged(waveCount, list, faultLine);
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
  if (!unknowns.empty() && unknowns.front().wave <= count && (!tooMany || unknowns.front().at <= *tooMany)) {
    faultLine = unknowns.front().line;
    return UnknownZombieAt(unknowns.front().wave, unknowns.front().zombie);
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

std::optional<StepFailure> WaveCompile::FinishMerged(int32_t waveCount, WaveList& list,
                                                     std::optional<uint32_t>& faultLine) {
  // By key, and of one key the first in the file first.
  std::sort(aside.begin(), aside.end(),
            [](const Record& a, const Record& b) { return a.key != b.key ? a.key < b.key : a.line < b.line; });
  size_t next = 0;
  // The first entry kept aside of `key`, else null; the walk asks for keys in order.
  const auto find = [&](uint64_t key) -> const Record* {
    while (next < aside.size() && aside[next].key < key) ++next;
    return next < aside.size() && aside[next].key == key ? &aside[next] : nullptr;
  };
  const auto lineOfUnknown = [&](size_t entry) {
    const auto it = std::lower_bound(unknowns.begin(), unknowns.end(), entry,
                                     [](const Unknown& u, size_t at) { return u.at < at; });
    return it != unknowns.end() && it->at == entry ? it->line : 0;
  };
  const auto count = static_cast<uint32_t>(std::max(waveCount, 0));
  list.clear();
  list.reserve(std::min(built.size() + aside.size() + count + 1, kFirstTooMany + 2));
  for (uint32_t wave = 1; wave <= count; ++wave) {
    const Wave* listed = wave < waves.size() ? &waves[wave] : nullptr;
    for (uint32_t zombie = 1;; ++zombie) {
      const bool inList = listed && zombie <= listed->zombies;
      const size_t entry = inList ? listed->start + zombie - 1 : 0;
      int32_t type;
      uint32_t line = 0;
      if (const Record* kept = find(KeyOf(wave, zombie, false))) {
        type = kept->value;
        line = kept->line;
      } else if (inList) {
        type = built[entry].zombieId;
        if (type == kUnknown) line = lineOfUnknown(entry);
      } else {
        break;  // absent, or the list's empty type
      }
      if (type == kEndOfWave) break;
      if (type == kUnknown) {
        faultLine = line;
        return UnknownZombieAt(wave, zombie);
      }
      if (list.size() >= kFirstTooMany) return TooLargeAt(wave, zombie);
      const Record* row = find(KeyOf(wave, zombie, true));
      list.push_back(WaveEntry{type,
                               row                         ? row->value
                               : inList && rowGiven[entry] ? static_cast<int32_t>(built[entry].row)
                                                           : kNoRow,
                               0});
    }
    list.push_back(WaveEntry{kEndOfWave, 0, 0});
  }
  list.push_back(WaveEntry{kEndOfList, 0, 0});
  std::vector<Record>().swap(aside);
  return std::nullopt;
}
