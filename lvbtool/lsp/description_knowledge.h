// What the editor features ask of the format's rule table: the rule of a key
// as a line writes it (wave keys included), and what its value takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/format_rules.h"

struct KeyAt {
  const KeyRule* rule;
  std::optional<WaveKeyParts> wave;  // for the keys of one wave's zombie
};
// The rule of `key` (GBK) in `section` (GBK), else nullopt.
std::optional<KeyAt> FindKeyAt(std::string_view section, std::string_view key);

// The fixed keys of a section (no wave keys), in reading order.
std::vector<const KeyRule*> FixedKeysOf(const SectionRule& section);

// The rule's help, with a wave key's numbers put in.
std::u16string KeyHelp(const KeyAt& key);

// "背景", "难度", "僵尸", "植物" for a name table.
std::u16string_view NameKind(const NameTable& table);
// The fixed words a key takes (是 and 否, 导向蓟线), GBK.
std::vector<std::string_view> WordsFor(const KeyRule& rule);
// A comma-separated list of names.
bool IsList(const KeyRule& rule);
