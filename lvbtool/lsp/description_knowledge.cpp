/*
 * Turns a matched key rule into what the editor shows or offers: help text with a wave key's
 * numbers filled in, the fixed words its value takes, and whether that value is a list.
 */
#include "lvbtool/lsp/description_knowledge.h"

#include "text/unicode.h"

std::u16string KeyHelp(const KeyAt& key) {
  std::u16string help(key.rule->help);
  if (key.wave) {
    // The table speaks of wave w and zombie n; this key has numbers.
    const std::u16string_view general = u"第 w 波第 n 个";
    const std::u16string numbered =
        u"第 " + DecimalText(key.wave->wave) + u" 波第 " + DecimalText(key.wave->zombie) + u" 个";
    // Replaces the first occurrence only; help without the phrase is returned unchanged. Wave 3,
    // zombie 2 gives 第 3 波第 2 个.
    if (const size_t at = help.find(general); at != std::u16string::npos) help.replace(at, general.size(), numbered);
  }
  return help;
}

std::vector<std::string_view> WordsFor(const KeyRule& rule) {
  std::vector<std::string_view> words;
  if (!rule.word.empty()) words.push_back(rule.word);
  if (!rule.otherWord.empty()) words.push_back(rule.otherWord);
  return words;
}

bool IsList(const KeyRule& rule) { return rule.kind == KeyKind::kSlotList || rule.kind == KeyKind::kMarkList; }
