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

// The failure a wave walk stops at when a zombie names no zombie.
StepFailure UnknownZombieAt(uint32_t wave, uint32_t zombie) {
  return StepFailure{TypeRule().failure, TypeRule().section, TypeKey(wave, zombie)};
}

}  // namespace

void WaveCompile::Reset(uint64_t fileBytes) {
  // A zombie's lines take some 40 bytes at the least one writes; room never
  // written costs no memory, and a file of other lines leaves it unwritten.
  ResetForEntries(static_cast<size_t>(std::min<uint64_t>(fileBytes / 16 + 16, uint64_t{1} << 22)));
}

void WaveCompile::ResetForEntries(size_t entries) {
  *this = WaveCompile();
  // A zombie takes an entry; the ends of the waves take a few more.
  const size_t expected = std::min<size_t>(entries + kWaveLimit + 1, size_t{1} << 22);
  built.reserve(expected);
  rowGiven.reserve(expected);
}

void WaveCompile::AddByTheRule(uint32_t wave, uint32_t zombie, bool row, std::string_view value, uint32_t line) {
  if (!AddInOrder(wave, zombie, row, value, line)) Place(wave, zombie, row, value, line);
}

void WaveCompile::Place(uint32_t wave, uint32_t zombie, bool row, std::string_view value, uint32_t line) {
  const int32_t read = row ? RowValue(value) : TypeValue(value, kUnknown);
  if (table.size() <= wave) table.resize(wave + 1);
  std::vector<Slot>& slots = table[wave];
  // The table of a wave grows to twice what it holds, and a little: a number
  // far past that waits in `far`, which it alone costs.
  const size_t listed = wave < waves.size() ? waves[wave].zombies : 0;
  if (zombie > slots.size() && zombie > 2 * (slots.size() + listed) + 64) {
    far.push_back(Record{KeyOf(wave, zombie, row), read, line});
    return;
  }
  if (zombie > slots.size()) slots.resize(zombie);
  Slot& slot = slots[zombie - 1];
  const uint8_t flag = row ? kRowGiven : kTypeGiven;
  if (slot.given & flag) return;  // a repeated key: the first wins
  slot.given |= flag;
  ++placed;
  if (row) {
    slot.row = read;
  } else if (read == kUnknown) {
    slot.type = kUnknownSlot;
    tableUnknowns.push_back(UnknownInTable{KeyOf(wave, zombie, false), line});
  } else {
    slot.type = static_cast<int16_t>(read);
  }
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
                                               std::optional<uint32_t>& faultLine, UnknownNames unknownNames) {
  faultLine.reset();
  auto failure =
      KeptAside() ? FinishMerged(waveCount, list, faultLine) : FinishInOrder(waveCount, list, faultLine, unknownNames);
  if (failure) return failure;
  document.AddBlock(kWaveListBlock, static_cast<int32_t>(list.size() * sizeof(WaveEntry)),
                    reinterpret_cast<const uint8_t*>(list.data()));
  return std::nullopt;
}

std::optional<StepFailure> WaveCompile::FinishInOrder(int32_t waveCount, WaveList& list,
                                                      std::optional<uint32_t>& faultLine, UnknownNames unknownNames) {
  const auto count = static_cast<uint32_t>(std::max(waveCount, 0));
  const auto builtWaves = static_cast<uint32_t>(waves.size() - 1);
  if (builtWaves > 0) built.push_back(WaveEntry{kEndOfWave, 0, 0});
  if (count < builtWaves) {
    built.resize(count == 0 ? 0 : waves[count + 1].start);
  } else {
    built.insert(built.end(), count - builtWaves, WaveEntry{kEndOfWave, 0, 0});
  }
  const bool readOn = unknownNames == UnknownNames::kReadOn && !unknowns.empty() && unknowns.front().wave <= count;
  // The walk stops at the first of the two it meets. Read on past unknown
  // names, it leaves them out of the list: a zombie is too many when the
  // list before it is.
  std::optional<size_t> tooMany;
  for (size_t i = readOn ? 0 : kFirstTooMany, listed = i; i < built.size(); ++i) {
    if (built[i].zombieId != kEndOfWave && listed >= kFirstTooMany) {
      tooMany = i;
      break;
    }
    if (built[i].zombieId != kUnknown) ++listed;
  }
  if (readOn) {
    if (!tooMany)
      built.erase(std::remove_if(built.begin(), built.end(), [](const WaveEntry& e) { return e.zombieId == kUnknown; }),
                  built.end());
  } else if (!unknowns.empty() && unknowns.front().wave <= count && (!tooMany || unknowns.front().at <= *tooMany)) {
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
  const auto byKey = [](const auto& a, const auto& b) { return a.key != b.key ? a.key < b.key : a.line < b.line; };
  std::sort(far.begin(), far.end(), byKey);
  std::sort(tableUnknowns.begin(), tableUnknowns.end(), byKey);
  size_t next = 0;
  // The first far entry of `key`, else null; the walk asks for keys in order.
  const auto findFar = [&](uint64_t key) -> const Record* {
    while (next < far.size() && far[next].key < key) ++next;
    return next < far.size() && far[next].key == key ? &far[next] : nullptr;
  };
  const auto slotOf = [&](uint32_t wave, uint32_t zombie) -> const Slot* {
    return wave < table.size() && zombie <= table[wave].size() ? &table[wave][zombie - 1] : nullptr;
  };
  const auto lineInList = [&](size_t entry) {
    const auto it = std::lower_bound(unknowns.begin(), unknowns.end(), entry,
                                     [](const Unknown& u, size_t at) { return u.at < at; });
    return it != unknowns.end() && it->at == entry ? it->line : 0;
  };
  const auto lineInTable = [&](uint64_t key) {
    const auto it = std::lower_bound(tableUnknowns.begin(), tableUnknowns.end(), key,
                                     [](const UnknownInTable& u, uint64_t k) { return u.key < k; });
    return it != tableUnknowns.end() && it->key == key ? it->line : 0;
  };
  const auto count = static_cast<uint32_t>(std::max(waveCount, 0));
  list.clear();
  list.reserve(std::min(built.size() + placed + far.size() + count + 1, kFirstTooMany + 2));
  for (uint32_t wave = 1; wave <= count; ++wave) {
    const Wave* listed = wave < waves.size() ? &waves[wave] : nullptr;
    for (uint32_t zombie = 1;; ++zombie) {
      const bool inList = listed && zombie <= listed->zombies;
      const size_t entry = inList ? listed->start + zombie - 1 : 0;
      const Slot* slot = slotOf(wave, zombie);
      int32_t type;
      uint32_t line = 0;
      if (const Record* kept = findFar(KeyOf(wave, zombie, false))) {
        type = kept->value;
        line = kept->line;
      } else if (slot && (slot->given & kTypeGiven)) {
        type = slot->type == kUnknownSlot ? kUnknown : slot->type;
        if (type == kUnknown) line = lineInTable(KeyOf(wave, zombie, false));
      } else if (inList) {
        type = built[entry].zombieId;
        if (type == kUnknown) line = lineInList(entry);
      } else {
        break;  // absent, or the list's empty type
      }
      if (type == kEndOfWave) break;
      if (type == kUnknown) {
        faultLine = line;
        return UnknownZombieAt(wave, zombie);
      }
      if (list.size() >= kFirstTooMany) return TooLargeAt(wave, zombie);
      int32_t row = kNoRow;
      if (const Record* kept = findFar(KeyOf(wave, zombie, true))) {
        row = kept->value;
      } else if (slot && (slot->given & kRowGiven)) {
        row = slot->row;
      } else if (inList && rowGiven[entry]) {
        row = built[entry].row;
      }
      list.push_back(WaveEntry{type, row, 0});
    }
    list.push_back(WaveEntry{kEndOfWave, 0, 0});
  }
  list.push_back(WaveEntry{kEndOfList, 0, 0});
  return std::nullopt;
}
