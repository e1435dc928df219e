// The rules of the description format in one table: every section and key,
// how its value is read, where it goes in the compiled level, and what to
// tell an author about it. The section readers take their keys from these
// rows, and so do lint and the decompiler; a rule changes in one place.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "description/description_file.h"
#include "description/keys.h"
#include "description/messages.h"
#include "description/name_tables.h"
#include "description/records.h"
#include "description/wave_keys.h"

enum class KeyKind : uint8_t {
  kText,            // required; converted to UTF-16
  kSceneName,       // required; a name of SceneNames
  kDifficultyName,  // required; a name of DifficultyNames
  kYesSwitch,       // `whenWord` for exactly the word 是, the other value for anything else
  kNoSwitch,        // likewise for the word 否
  kRouteWord,       // likewise for the word 导向蓟线
  kInteger,         // a profile integer
  kSlotList,        // plant names at ASCII commas, one a slot; a name that is no plant leaves its slot empty
  kMarkList,        // plant names at ASCII commas, each marked; the list ends at the first that is no plant
  kWaveZombieType,  // for each wave and zombie: a name of ZombieNames; an empty one ends the wave
  kWaveZombieRow,   // for each wave and zombie: an integer
};

inline constexpr BlockId kDocumentTexts = -1;  // the block of the three texts, which are no block

// Where a key's value goes: one member of one record, named as the record
// names it.
struct RecordField {
  BlockId block = kDocumentTexts;
  std::string_view name = {};
  std::u16string FileInformation::*text = nullptr;
  Int32LE BasicInfoRecord::*basic = nullptr;
  Int32LE WaveEntry::*wave = nullptr;
  Int32LE CardInfoRecord::*card = nullptr;
  Int32LE (CardInfoRecord::*slots)[kSlotCardCount] = nullptr;
  uint8_t (CardInfoRecord::*marks)[kCardFlagCount] = nullptr;
};

struct KeyRule {
  std::string_view section;  // GBK
  std::string_view key;      // GBK; for wave keys the suffix after WaveZombieKey
  KeyKind kind;
  // What an absent or empty key gives: an integer's default, a list's fill
  // (every slot, every mark byte). A switch gives the value that is not `whenWord`.
  int32_t absent = 0;
  // An integer above `most` stops a compile with `failure`; one below
  // `least` is stored as read but means nothing sensible.
  int32_t least = std::numeric_limits<int32_t>::min();
  int32_t most = std::numeric_limits<int32_t>::max();
  std::string_view word = {};        // switches: the word that counts (GBK)
  int32_t whenWord = 0;              // switches: what the word stores
  std::string_view otherWord = {};   // switches: the word an author writes for the other sense
  uint8_t mark = 0;                  // mark lists: what a listed plant's byte becomes
  const NameTable* names = nullptr;  // for the name kinds and lists
  std::string_view failure = {};     // the message a compile stops with at this key, if it can
  bool lineBreaks = false;           // texts: each "<br/>" becomes a line feed
  RecordField field = {};
  std::u16string_view help = {};        // for hover and the guide: what it does, its default, its limits
  std::u16string_view whenAbsent = {};  // what lint tells when the key is absent or empty, if anything
};

// Whether an integer key's value reads as the number written, and as one
// that means something; else lint has something to say of it.
inline bool ReadsAsWritten(const KeyRule& rule, const ProfileInteger& number) {
  return number.whole && number.fits && number.value >= rule.least;
}

struct SectionRule {
  std::string_view name;  // GBK
  std::u16string_view help;
};

// The largest wave count a compile accepts.
inline constexpr int32_t kMaxWaveCount = 9999;
// A read returns at most this many GBK bytes of a value; the rest is cut.
inline constexpr size_t kMaxValueBytes = DescriptionFile::kMaxValueBytes;

// The four sections, in the order a compile reads them.
std::span<const SectionRule> SectionRules();
// Every key, in the order a compile reads them.
std::span<const KeyRule> KeyRules();
// The keys of one step, in reading order: kDocumentTexts for the texts, else
// the block they fill.
std::span<const KeyRule> RulesFilling(BlockId block);
// The first rule of a kind (the wave keys have one each).
const KeyRule& RuleOfKind(KeyKind kind);
// The rule of a key as the file names it (ASCII letters in any case), or
// nullptr; wave keys are found by ParseWaveZombieKey.
const KeyRule* FindKeyRule(std::string_view section, std::string_view key);
const SectionRule* FindSectionRule(std::string_view section);

struct WaveKeyParts {
  int64_t wave;
  int64_t zombie;
  const KeyRule* rule;  // the type or the row rule
};
// A key that WaveZombieKey and a suffix build, taken apart; numbers of any
// length, nullopt for anything else (a leading zero, a sign, another suffix).
std::optional<WaveKeyParts> ParseWaveZombieKey(std::string_view key);

// A key as a line writes it, with the rule a read of it goes by.
struct KeyAt {
  const KeyRule* rule;
  std::optional<WaveKeyParts> wave;  // for the keys of one wave's zombie
};
// The rule of `key` (GBK) in `section` (GBK): a fixed key (ASCII letters in
// any case) or a wave key of its section; nullopt for a key no read asks for.
std::optional<KeyAt> FindKeyAt(std::string_view section, std::string_view key);

// The same of a key of the wave section already taken apart; inline, as
// lint's walk asks it of every zombie's keys.
inline KeyAt WaveKeyAt(const wave_keys::Parts& parts) {
  static const KeyRule* const typeRule = &RuleOfKind(KeyKind::kWaveZombieType);
  static const KeyRule* const rowRule = &RuleOfKind(KeyKind::kWaveZombieRow);
  const KeyRule* rule = parts.row ? rowRule : typeRule;
  return KeyAt{rule, WaveKeyParts{static_cast<int64_t>(parts.wave), static_cast<int64_t>(parts.zombie), rule}};
}

// The fixed keys of a section (no wave keys), in reading order.
std::vector<const KeyRule*> FixedKeysOf(const SectionRule& section);

// Plant names at ASCII commas: calls `item(index, text)` for each item, in
// order, until it returns false.
template <typename Item>
void ForEachListItem(std::string_view value, Item&& item) {
  for (int32_t index = 0;; ++index) {
    const size_t comma = value.find(',');
    if (!item(index, value.substr(0, comma)) || comma == std::string_view::npos) return;
    value.remove_prefix(comma + 1);
  }
}
