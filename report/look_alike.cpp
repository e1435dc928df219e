/*
 * Explains a name that fails to match though it looks right. One pass over the written text builds
 * a plain form, with invisible characters dropped and full-width ones turned to ASCII, and notes
 * what it changed. The plain form is then compared with the known names, and the first equal one
 * is returned with the notes as a Chinese phrase.
 */
#include "report/look_alike.h"

#include "text/cp936.h"
#include "text/unicode.h"

namespace {

struct Named {
  char16_t c;
  std::u16string_view name;
};
constexpr Named kInvisible[] = {
    {u' ', u"空格"},
    {u'\t', u"制表符"},
    {u'\u00A0', u"不换行空格"},
    {u'\u00AD', u"软连字符"},
    {u'\u200B', u"零宽空格"},
    {u'\u200C', u"零宽非连接符"},
    {u'\u200D', u"零宽连接符"},
    {u'\u200E', u"文字方向标记"},
    {u'\u200F', u"文字方向标记"},
    {u'\u202F', u"窄不换行空格"},
    {u'\u2060', u"零宽不换行符"},
    {u'\u3000', u"全角空格"},
    {u'\uFEFF', u"字节顺序标记（BOM）"},
};

// The name of a character one cannot see, or none for any other.
std::u16string_view Invisible(char16_t c) {
  for (const Named& n : kInvisible)
    if (n.c == c) return n.name;
  // Reached only after the table, so a tab keeps its own name.
  if (c < 0x20 || c == 0x7F) return u"控制字符";
  if (c >= 0x2000 && c <= 0x200A) return u"特殊宽度的空格";
  return {};
}

bool FullWidth(char16_t c) { return c >= 0xFF01 && c <= 0xFF5E; }

std::u16string Count(size_t n) {
  return n == 1 ? u"一个" : n == 2 ? u"两个" : DecimalText(static_cast<int64_t>(n)) + u" 个";
}

}  // namespace

std::optional<LookAlike> FindLookAlike(std::u16string_view written, const std::vector<std::string_view>& known) {
  // Text with nothing visible leaves first == last == size, so it all counts as the start.
  size_t first = 0, last = written.size();  // the visible part
  while (first < last && !Invisible(written[first]).empty()) ++first;
  while (last > first && !Invisible(written[last - 1]).empty()) --last;
  std::u16string plain, fullWidth;
  // Runs of one invisible character: where, what, how many.
  struct Run {
    std::u16string_view where, what;
    size_t count;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < written.size(); ++i) {
    const char16_t c = written[i];
    if (const std::u16string_view what = Invisible(c); !what.empty()) {
      const std::u16string_view where = i < first ? u"开头" : i >= last ? u"末尾" : u"中间";
      // The look at the previous character keeps runs apart: in "a b c" the two blanks are two
      // runs of one, not one of two.
      if (!runs.empty() && runs.back().where == where && runs.back().what == what && Invisible(written[i - 1]) == what)
        ++runs.back().count;
      else
        runs.push_back({where, what, 1});
      continue;
    }
    if (FullWidth(c)) fullWidth += c;
    // U+FF21 less 0xFEE0 is 0x41, "A".
    plain += FullWidth(c) ? static_cast<char16_t>(c - 0xFEE0) : c;
  }
  // With nothing changed there is no difference to tell; an empty plain form could only match an
  // empty name.
  if ((runs.empty() && fullWidth.empty()) || plain.empty()) return std::nullopt;
  for (std::string_view gbk : known) {
    std::u16string name = AnsiToWide(gbk);
    // A known name that itself holds a blank or full-width form never matches, since plain has
    // none.
    if (name != plain) continue;
    std::u16string difference;
    for (const Run& r : runs)
      difference += (difference.empty() ? u"" : u"，") + std::u16string(r.where) + u"有" + Count(r.count) +
                    std::u16string(r.what);
    if (!fullWidth.empty()) difference += (difference.empty() ? u"“" : u"，“") + fullWidth + u"”是全角字符";
    return LookAlike{std::move(name), std::move(difference)};
  }
  return std::nullopt;
}
