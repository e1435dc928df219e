#include "description/line_syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The shortcut for values with no blank or quote at either end gives what the
// general walk gives, for every code unit at either end (a NUL past the end
// makes the walk the general one).
template <typename Char>
void ExpectTheShortcutIsTheRule(uint32_t lastUnit) {
  for (uint32_t c = 0; c <= lastUnit; ++c) {
    for (const std::basic_string<Char>& value :
         {std::basic_string<Char>{Char(c), Char('x'), Char(c)}, std::basic_string<Char>{Char(c), Char('x')},
          std::basic_string<Char>{Char('x'), Char(c)}, std::basic_string<Char>{Char(c), Char(c)}}) {
      const std::basic_string_view<Char> text(value);
      const line_syntax::Span quick = line_syntax::Value(text, 0, text.size());
      const line_syntax::Span general = line_syntax::Value(text, 0, text.size(), text.size());
      ASSERT_EQ(quick.begin, general.begin) << c;
      ASSERT_EQ(quick.end, general.end) << c;
    }
  }
}

TEST(LineSyntaxTest, TheValueShortcutIsTheRuleForEveryCodeUnit) {
  ExpectTheShortcutIsTheRule<char>(0xFF);
  ExpectTheShortcutIsTheRule<char16_t>(0xFFFF);
}

TEST(LineSyntaxTest, HeadersEndAtTheirLastBracketOfAWholeCharacter) {
  const auto read = [](std::string_view line, bool gbk) {
    const auto length = [gbk](std::string_view t, size_t k) -> size_t {
      return gbk && static_cast<uint8_t>(t[k]) >= 0x81 && k + 1 < t.size() ? 2 : 1;
    };
    const line_syntax::Line parts = line_syntax::ReadLine(line, 0, ScanLine(line, 0), length);
    return std::make_pair(parts.kind, std::string(line.substr(parts.name.begin, parts.name.end - parts.name.begin)));
  };
  using Kind = line_syntax::Line::Kind;
  EXPECT_EQ(read(" [ ab]cd ] x", true), std::make_pair(Kind::kSection, std::string("ab]cd")));
  // 5D as the second byte of a GBK pair is no bracket; in UTF-8 every ']' is one.
  EXPECT_EQ(read("[a\x81]", true), std::make_pair(Kind::kEntry, std::string("[a\x81]")));
  EXPECT_EQ(read("[a\x81]", false), std::make_pair(Kind::kSection, std::string("a\x81")));
  EXPECT_EQ(read(std::string_view("[a\0b]", 5), false), std::make_pair(Kind::kSection, std::string("a")));
  EXPECT_EQ(read("\x1a\x0b\x0c\t ", false).first, Kind::kBlank);
}

// Every CR and every LF end a line, a CR before an LF with it; nothing else
// does, in either kind of text.
TEST(LineSyntaxTest, LineEndsAreCrAndLfOnly) {
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    const bool end = c == '\r' || c == '\n';
    ASSERT_EQ(line_syntax::IsLineEnd(static_cast<char16_t>(c)), end) << c;
    if (c <= 0xFF) {
      ASSERT_EQ(line_syntax::IsLineEnd(static_cast<char>(c)), end) << c;
    }
  }
  struct Case {
    std::string_view text;
    size_t at, length;
  };
  for (const Case& c : {Case{"a\r\nb", 1, 2}, Case{"a\r\n", 1, 2}, Case{"a\r", 1, 1}, Case{"a\rb", 1, 1},
                        Case{"a\n\rb", 1, 1}, Case{"a\r\rb", 1, 1}, Case{"a\n", 1, 1}})
    EXPECT_EQ(line_syntax::LineEndLength(c.text, c.at), c.length) << c.at << " of " << c.text.size();
}

// Trimming stays within its range, whatever stands beside it.
TEST(LineSyntaxTest, TrimmingStaysWithinItsRange) {
  const std::string_view text = " \t x \t ";
  const line_syntax::Span blank = line_syntax::Trimmed(text, 0, 2), x = line_syntax::Trimmed(text, 1, 6);
  EXPECT_EQ(blank.begin, blank.end);
  EXPECT_LE(blank.end, 2u);
  EXPECT_EQ(x.begin, 3u);
  EXPECT_EQ(x.end, 4u);
}

// One pair of the same quote goes, once, even from a value of only the two.
TEST(LineSyntaxTest, OnePairOfQuotesGoes) {
  struct Case {
    std::string_view value, read;
  };
  for (const Case& c : {Case{"\"\"", ""}, Case{"''", ""}, Case{"\"a\"", "a"}, Case{" 'a' ", "a"},
                        Case{"\"\"\"\"", "\"\""}, Case{"\"", "\""}, Case{"\"a'", "\"a'"}, Case{"'", "'"}}) {
    const line_syntax::Span read = line_syntax::Value(c.value, 0, c.value.size());
    EXPECT_EQ(c.value.substr(read.begin, read.end - read.begin), c.read) << c.value;
  }
}

}  // namespace
