// How one line of a description reads: blanks, trimming, section headers,
// the first '=', NULs and quotes. The description file, the language server
// and the page all read lines by these; the scan that finds a line's shape
// quickly is line_scan.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "description/line_scan.h"

namespace line_syntax {

template <typename Char>
constexpr uint32_t Code(Char c) {
  return static_cast<std::make_unsigned_t<Char>>(c);
}

// White space is exactly these five: not U+3000, not other control characters.
constexpr bool IsBlank(uint32_t c) { return c == 0x09 || c == 0x0B || c == 0x0C || c == 0x1A || c == 0x20; }
constexpr bool IsQuote(uint32_t c) { return c == '"' || c == '\''; }

// No code unit above this is a blank or a quote, so a value whose first and
// last units are above it (and that holds no NUL) is taken as it stands.
inline constexpr uint32_t kPlainAbove = 0x27;
constexpr bool NothingPlainIsTrimmed() {
  for (uint32_t c = kPlainAbove + 1; c <= 0xFFFF; ++c)
    if (IsBlank(c) || IsQuote(c)) return false;
  return true;
}
static_assert(NothingPlainIsTrimmed(), "a blank or a quote above kPlainAbove: the value shortcut would keep it");

// Every CR and every LF ends a line; a CR before an LF is one line end with it.
template <typename Char>
constexpr bool IsLineEnd(Char c) {
  return c == Char('\r') || c == Char('\n');
}
// The length of the line end at `at` (a CR or LF of `text`).
template <typename Char>
constexpr size_t LineEndLength(std::basic_string_view<Char> text, size_t at) {
  return text[at] == Char('\r') && at + 1 < text.size() && text[at + 1] == Char('\n') ? 2 : 1;
}

struct Span {
  size_t begin = 0;
  size_t end = 0;
};

template <typename Char>
constexpr Span Trimmed(std::basic_string_view<Char> text, size_t begin, size_t end) {
  while (begin < end && IsBlank(Code(text[begin]))) ++begin;
  while (end > begin && IsBlank(Code(text[end - 1]))) --end;
  return {begin, end};
}

// A name (a key, a section's) in [begin, end): blanks trimmed off the
// whole, then a NUL at `nul` ends it.
template <typename Char>
constexpr Span Name(std::basic_string_view<Char> text, size_t begin, size_t end, size_t nul) {
  Span name = Trimmed(text, begin, end);
  if (nul != LineLayout::kAbsent && nul < name.end) name.end = nul > name.begin ? nul : name.begin;
  return name;
}

// A value in [begin, end): blanks trimmed off, a NUL at `nul` ends it, then
// one pair of the same quote around it goes.
template <typename Char>
constexpr Span Value(std::basic_string_view<Char> text, size_t begin, size_t end, size_t nul = LineLayout::kAbsent) {
  // Most values have no blank or quote at either end.
  if (nul == LineLayout::kAbsent && end > begin && Code(text[begin]) > kPlainAbove && Code(text[end - 1]) > kPlainAbove)
    return {begin, end};
  Span value = Name(text, begin, end, nul);
  if (value.end - value.begin >= 2 && IsQuote(Code(text[value.begin])) && text[value.begin] == text[value.end - 1]) {
    ++value.begin;
    --value.end;
  }
  return value;
}

// The first NUL in [begin, end), else kAbsent.
template <typename Char>
constexpr size_t FirstNul(std::basic_string_view<Char> text, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i)
    if (text[i] == Char(0)) return i;
  return LineLayout::kAbsent;
}

struct Line {
  enum class Kind { kBlank, kSection, kEntry } kind = Kind::kBlank;
  Span content;                         // the line without blanks at its ends
  Span name;                            // a section's name or an entry's key
  Span value;                           // an entry's value; without '=' empty, at the content's end
  size_t equals = LineLayout::kAbsent;  // an entry's first '='
};

// The line [begin, layout.end) whose shape ScanLine gave. `charLength(text,
// i)` is the length of the character at i: a ']' or '[' is never the second
// byte of a GBK pair.
template <typename Char, typename CharLength>
constexpr Line ReadLine(std::basic_string_view<Char> text, size_t begin, const LineLayout& layout,
                        CharLength&& charLength) {
  Line line;
  const size_t end = layout.end;
  line.content = Trimmed(text, begin, end);
  if (line.content.begin == line.content.end) return line;
  // A header: '[' first and a ']' after it; the name runs to the last ']',
  // what follows is ignored.
  if (text[line.content.begin] == Char('[')) {
    size_t close = end;
    for (size_t k = line.content.begin + 1; k < end; k += charLength(text, k))
      if (text[k] == Char(']')) close = k;
    if (close != end) {
      line.kind = Line::Kind::kSection;
      line.name = Name(text, line.content.begin + 1, close, FirstNul(text, line.content.begin + 1, close));
      return line;
    }
  }
  // Else an entry, split at its first '='; a line without one is a key.
  line.kind = Line::Kind::kEntry;
  line.equals = layout.equals;
  if (layout.equals == LineLayout::kAbsent) {
    line.name = Name(text, line.content.begin, end, layout.keyNul);
    line.value = {line.content.end, line.content.end};
  } else {
    line.name = Name(text, line.content.begin, layout.equals, layout.keyNul);
    line.value = Value(text, layout.equals + 1, end, layout.valueNul);
  }
  return line;
}

}  // namespace line_syntax
