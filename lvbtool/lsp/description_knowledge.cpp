#include "lvbtool/lsp/description_knowledge.h"

#include "text/unicode.h"

namespace {

bool PerZombie(const KeyRule& rule) {
  return rule.kind == KeyKind::kWaveZombieType || rule.kind == KeyKind::kWaveZombieRow;
}

}  // namespace

std::optional<KeyAt> FindKeyAt(std::string_view section, std::string_view key) {
  if (const KeyRule* rule = FindKeyRule(section, key)) return KeyAt{rule, std::nullopt};
  const SectionRule* s = FindSectionRule(section);
  if (!s || s->name != keys::kWaveInformation) return std::nullopt;
  if (const auto wave = ParseWaveZombieKey(key)) return KeyAt{wave->rule, wave};
  return std::nullopt;
}

std::vector<const KeyRule*> FixedKeysOf(const SectionRule& section) {
  std::vector<const KeyRule*> out;
  for (const KeyRule& rule : KeyRules())
    if (rule.section == section.name && !PerZombie(rule)) out.push_back(&rule);
  return out;
}

std::u16string KeyHelp(const KeyAt& key) {
  std::u16string help(key.rule->help);
  if (key.wave) {
    // The table speaks of wave w and zombie n; this key has numbers.
    const std::u16string_view general = u"第 w 波第 n 个";
    const std::u16string numbered =
        u"第 " + DecimalText(key.wave->wave) + u" 波第 " + DecimalText(key.wave->zombie) + u" 个";
    if (const size_t at = help.find(general); at != std::u16string::npos) help.replace(at, general.size(), numbered);
  }
  return help;
}

std::u16string_view NameKind(const NameTable& table) {
  if (&table == &SceneNames) return u"背景";
  if (&table == &DifficultyNames) return u"难度";
  if (&table == &ZombieNames) return u"僵尸";
  return u"植物";
}

std::vector<std::string_view> WordsFor(const KeyRule& rule) {
  std::vector<std::string_view> words;
  if (!rule.word.empty()) words.push_back(rule.word);
  if (!rule.otherWord.empty()) words.push_back(rule.otherWord);
  return words;
}

bool IsList(const KeyRule& rule) { return rule.kind == KeyKind::kSlotList || rule.kind == KeyKind::kMarkList; }
