/*
 * Chooses the language and fills in its texts. LanguageOfLocale picks Chinese or English from the
 * locale settings, TextOf looks an id up by its position in that language's table, and Say copies
 * the text while replacing its placeholders.
 */
#include "report/texts.h"

namespace {

// "en", "en_GB.UTF-8", "en-US", "en@quot"; not "eo" or "enx".
bool NamesEnglish(std::string_view locale) {
  return locale.substr(0, 2) == "en" &&
         (locale.size() == 2 || std::string_view("_-.@").find(locale[2]) != std::string_view::npos);
}

}  // namespace

Language LanguageOfLocale(const LocaleChoice& choice) {
  // Without a colon find gives npos and the whole value is taken.
  const std::string_view language = std::string_view(choice.language).substr(0, choice.language.find(':'));
  // The first value that is not empty decides, even against English further on: LC_ALL=C with
  // LANG=en_US gives Chinese.
  for (const std::string_view value :
       {language, std::string_view(choice.lcAll), std::string_view(choice.lcMessages), std::string_view(choice.lang)})
    if (!value.empty()) return NamesEnglish(value) ? Language::kEnglish : Language::kChinese;
  return choice.systemIsEnglish ? Language::kEnglish : Language::kChinese;
}

std::u16string_view TextOf(Language language, Text id) {
  // Each table holds every id at its own place (texts_test.cpp).
  const TextTable table = language == Language::kEnglish ? EnglishTexts() : ChineseTexts();
  const size_t at = static_cast<size_t>(id);
  return at < table.size ? table.rows[at].text : std::u16string_view();
}

std::u16string Say(Language language, Text id, std::initializer_list<std::u16string_view> args) {
  const std::u16string_view text = TextOf(language, id);
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'{' && i + 2 < text.size() && text[i + 2] == u'}' && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
      const size_t n = static_cast<size_t>(text[i + 1] - u'1');
      // {1} takes args[0]. A number past the arguments puts in nothing, and what is put in is not
      // searched for placeholders again.
      if (n < args.size()) out += args.begin()[n];
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}
