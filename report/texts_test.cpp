/*
 * Checks the two text tables against the enum and each other, then the filling in of arguments and
 * the choice of language. TextOf finds a text by position alone, so the first test is what guards
 * the tables' order when an id is added.
 */
#include "report/texts.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::set<char16_t> Placeholders(std::u16string_view text) {
  // A set, since a translation may reorder or repeat its arguments but must use the same ones.
  std::set<char16_t> found;
  for (size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == u'{' && text[i + 2] == u'}') found.insert(text[i + 1]);
  return found;
}

// Every id has its text in both languages, at its place, with the same arguments.
TEST(TextsTest, EveryIdHasBothTexts) {
  const TextTable chinese = ChineseTexts(), english = EnglishTexts();
  // ASSERT, since the loop below indexes both tables by the Chinese size. kCount stands last in
  // the enum and so equals the number of ids.
  ASSERT_EQ(chinese.size, static_cast<size_t>(Text::kCount));
  ASSERT_EQ(english.size, static_cast<size_t>(Text::kCount));
  for (size_t i = 0; i < chinese.size; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<size_t>(chinese.rows[i].id), i);
    EXPECT_EQ(static_cast<size_t>(english.rows[i].id), i);
    EXPECT_FALSE(chinese.rows[i].text.empty());
    EXPECT_FALSE(english.rows[i].text.empty());
    EXPECT_EQ(Placeholders(chinese.rows[i].text), Placeholders(english.rows[i].text));
    // Catches a row copied from one language to the other and left untranslated; a text that has
    // to read the same in both would fail here.
    EXPECT_NE(chinese.rows[i].text, english.rows[i].text);
  }
}

TEST(TextsTest, ArgumentsGoWhereTheLanguagePutsThem) {
  EXPECT_EQ(Say(Language::kChinese, Text::kUnknownOptionOf, {u"--jsn", u"dump"}), u"dump 没有“--jsn”这个选项");
  EXPECT_EQ(Say(Language::kEnglish, Text::kUnknownOptionOf, {u"--jsn", u"dump"}), u"unknown option '--jsn' for dump");
  // An argument is put in as it is, braces and all.
  EXPECT_EQ(Say(Language::kEnglish, Text::kUnknownCommand, {u"{2}"}), u"unknown command '{2}'");
}

// The defaults leave every variable unset, so a case names only what it needs, in the order
// LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
LocaleChoice Choice(std::string language = "", std::string lcAll = "", std::string lcMessages = "",
                    std::string lang = "", bool systemIsEnglish = false) {
  return {language, lcAll, lcMessages, lang, systemIsEnglish};
}

TEST(TextsTest, TheLocaleChoosesEnglishOnlyWhenItNamesIt) {
  struct Case {
    LocaleChoice choice;
    Language expected;
  };
  const Case cases[] = {
      {Choice(), Language::kChinese},
      {Choice("", "", "", "", true), Language::kEnglish},  // Windows in English, no variable set
      {Choice("", "", "", "en_US.UTF-8"), Language::kEnglish},
      {Choice("", "", "", "zh_CN.UTF-8", true), Language::kChinese},
      {Choice("", "C.UTF-8", "", "en_US.UTF-8"), Language::kChinese},  // LC_ALL comes first, and C asks for nothing
      {Choice("", "", "en_GB", "zh_CN.GBK"), Language::kEnglish},
      {Choice("en:zh_CN", "zh_CN.UTF-8"), Language::kEnglish},
      {Choice("zh_CN:en", "en_US.UTF-8"), Language::kChinese},
      {Choice("", "en"), Language::kEnglish},
      {Choice("", "en@quot"), Language::kEnglish},
      {Choice("", "eo"), Language::kChinese},
      {Choice("", "enx_XX"), Language::kChinese},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.language + "|" + c.choice.lcAll + "|" + c.choice.lcMessages + "|" + c.choice.lang);
    EXPECT_EQ(LanguageOfLocale(c.choice), c.expected);
  }
}

}  // namespace
