// What the server knows of the format: the sections, the keys of each, what
// each key accepts, and the names of the tables with their aliases.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/name_tables.h"

enum class ValueKind { kText, kInteger, kScene, kDifficulty, kRoute, kYesSwitch, kNoSwitch, kSlotList, kPlantList,
                       kZombie, kRow };

struct KeyFacts {
  std::string_view section;  // GBK
  std::string key;           // GBK
  ValueKind kind;
  std::u16string help;       // what it does, its default and limits
};

// The four sections in the order a description lists them (GBK).
const std::vector<std::string_view>& SectionNamesInOrder();
// The known section a name means (ASCII letters compare case-insensitively).
std::optional<std::string_view> KnownSection(std::string_view gbk);
std::u16string SectionHelp(std::string_view section);

// The fixed keys of a section, in the order a description lists them.
std::vector<KeyFacts> KeysOfSection(std::string_view section);
// A key of a section, the wave keys included.
std::optional<KeyFacts> FindKey(std::string_view section, std::string_view key);

struct WaveKey {
  int64_t wave;
  int64_t zombie;
  bool isType;  // else a row key
};
// 第<w>波僵尸<n>类型 or 行数, numbers in plain decimal (no leading 0).
std::optional<WaveKey> ParseWaveKey(std::string_view gbk);
std::string WaveKeyText(const WaveKey& key);  // GBK

// The table whose names a value kind takes, if any; lists take plants.
const NameTable* NamesFor(ValueKind kind);
// "僵尸", "植物", ...
std::u16string_view NameKind(ValueKind kind);
// Fixed words a value kind takes (是, 否, 导向蓟线), GBK.
std::vector<std::string_view> WordsFor(ValueKind kind);
bool IsList(ValueKind kind);
