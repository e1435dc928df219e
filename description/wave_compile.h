// The wave list compiled from the wave section's entries as a scan meets
// them, in file order, without the section held anywhere: each zombie's type
// and row placed at its wave and number (the first entry of a key wins),
// then the waves walked as ReadWaveList walks them. Zombies listed in order
// are the list as they come; an entry the list cannot take as it comes is
// placed in a table at its wave and number, and the walk takes the table
// and the list together by the same rule. A number far past the others of
// its wave is kept in a sorted list of its own, so no number makes the table
// large.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "compiled/level_document.h"
#include "description/description_file.h"
#include "description/format_rules.h"
#include "description/messages.h"
#include "description/name_tables.h"
#include "description/records.h"

class WaveCompile {
 public:
  // Waves past the largest count a compile accepts are never read, nor
  // zombies past the signed 32-bit numbers the walk counts in.
  static constexpr uint64_t kWaveLimit = uint64_t{kMaxWaveCount} + 1, kZombieLimit = uint64_t{1} << 31;

  // Forgets every entry; `fileBytes` is the size of the file to come.
  void Reset(uint64_t fileBytes);
  // The same for the entries of a file already read, `entries` of them.
  void ResetForEntries(size_t entries);

  // An entry of the visible wave section whose key is a zombie's type or
  // row key, in file order; `value` as a read returns it (GBK, cut).
  // Inline in the scan's loop: a call per entry cost a fifth of the scan.
  [[gnu::always_inline]] void Add(uint32_t wave, uint32_t zombie, bool row, std::string_view value, uint32_t line) {
    // Most entries of most files: the next zombie's type or the last one's
    // row, in the wave being built. Anything else takes the whole rule.
    if (wave + 1 == waves.size() && !waves.back().ended) {
      Wave& at = waves.back();
      if (!row && zombie == at.zombies + 1 && !value.empty()) {
        const int32_t id = LookupId(zombieNames, value);
        if (id >= 0) {
          built.push_back(WaveEntry{id, kNoRow, 0});
          rowGiven.push_back(0);
          ++at.zombies;
          return;
        }
      } else if (row && zombie == at.zombies && zombie > 0 && !rowGiven.back()) {
        built.back().row = RowValue(value);
        rowGiven.back() = 1;
        return;
      }
    }
    AddByTheRule(wave, zombie, row, value, line);
  }

  // The list of waves 1 to `waveCount`, as ReadWaveList builds it from the
  // same entries, registered as block 1; else the failure it stops at and
  // the line of its key. kReadOn builds it as ReadWaveList does for a
  // recorder that reads on past a name that is no zombie (lint): without
  // that zombie. Only a list that took every zombie as it came reads on; one
  // that kept entries aside stops at the name.
  enum class UnknownNames { kStop, kReadOn };
  std::optional<StepFailure> Finish(int32_t waveCount, LevelDocument& document, WaveList& list,
                                    std::optional<uint32_t>& faultLine,
                                    UnknownNames unknownNames = UnknownNames::kStop);

  // Whether some entry came where the list could not take it.
  bool KeptAside() const { return placed > 0 || !far.empty(); }
  // Types the list took that name no zombie; one more after an Add that took one.
  size_t UnknownCount() const { return unknowns.size(); }

 private:
  static constexpr int32_t kUnknown = INT32_MIN;  // a type that names no zombie
  // What an absent row key reads as, and the names a type is one of (the
  // comparison with ReadWaveList holds them to the format's rules).
  static constexpr int32_t kNoRow = -1;
  static constexpr const NameTable& zombieNames = ZombieNames;
  static uint64_t KeyOf(uint64_t wave, uint64_t zombie, bool row) { return wave << 33 | zombie << 1 | (row ? 1 : 0); }
  // An entry far past its wave's others: the type's id (kEndOfWave for an
  // empty one, kUnknown) or the row.
  struct Record {
    uint64_t key;
    int32_t value;
    uint32_t line;
  };
  // A zombie of the table: its type (as a Record's) and row, each once given.
  struct Slot {
    int32_t row = 0;
    int16_t type = 0;
    uint8_t given = 0;  // kTypeGiven | kRowGiven
  };
  static constexpr uint8_t kTypeGiven = 1, kRowGiven = 2;
  static constexpr int16_t kUnknownSlot = INT16_MIN;
  struct Wave {
    uint32_t start = 0;    // in `built`, of its first zombie
    uint32_t zombies = 0;  // 1 to this many have their type
    bool ended = false;    // the next one's type is empty: nothing after it is read
  };
  struct Unknown {
    uint32_t wave, zombie, line, at;  // `at` in `built`
  };
  struct UnknownInTable {
    uint64_t key;
    uint32_t line;
  };

  // A row as ReadProfileInt reads it.
  static int32_t RowValue(std::string_view value) { return value.empty() ? kNoRow : ParseProfileInt(value).value; }
  void AddByTheRule(uint32_t wave, uint32_t zombie, bool row, std::string_view value, uint32_t line);
  bool AddInOrder(uint32_t wave, uint32_t zombie, bool row, std::string_view value, uint32_t line);
  void StartWave(uint32_t wave);
  // An entry the list cannot take: in the table, or far past its wave's others.
  void Place(uint32_t wave, uint32_t zombie, bool row, std::string_view value, uint32_t line);
  std::optional<StepFailure> FinishInOrder(int32_t waveCount, WaveList& list, std::optional<uint32_t>& faultLine,
                                           UnknownNames unknownNames);
  std::optional<StepFailure> FinishMerged(int32_t waveCount, WaveList& list, std::optional<uint32_t>& faultLine);

  // The zombies of waves 1 to waves.size() - 1 as they came, each wave closed
  // by its end but the last; whether each zombie's row has come.
  WaveList built;
  std::vector<uint8_t> rowGiven;    // bytes: a bit each would cost more than the memory
  std::vector<Wave> waves{Wave{}};  // waves[w] for wave w; waves[0] unused
  std::vector<Unknown> unknowns;    // the list's types that name no zombie, in its order
  // Entries the list could not take; each came before the list took its
  // key, if it ever did, so it wins over the list's. The far ones came before
  // the table reached their number, so they win over the table's.
  std::vector<std::vector<Slot>> table;  // table[w][z - 1]
  size_t placed = 0;                     // entries given a slot
  std::vector<UnknownInTable> tableUnknowns;
  std::vector<Record> far;
};
