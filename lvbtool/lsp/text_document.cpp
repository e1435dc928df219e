#include "lvbtool/lsp/text_document.h"

#include <algorithm>

#include "description/line_syntax.h"

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// UTF-16 units of the character that starts with this byte.
uint32_t Utf16Units(char lead) { return (static_cast<unsigned char>(lead) & 0xF8) == 0xF0 ? 2 : 1; }

// The byte of a column within one line (see TextDocument::Byte).
size_t ByteInLine(std::string_view l, uint32_t column, PositionEncoding encoding) {
  size_t i = 0;
  if (encoding == PositionEncoding::kUtf8) {
    i = std::min<size_t>(column, l.size());
  } else {
    for (uint32_t units = 0; i < l.size();) {
      const uint32_t width = Utf16Units(l[i]);
      if (units + width > column) break;  // a column inside a pair means the pair's start
      units += width;
      ++i;
      while (i < l.size() && IsContinuation(l[i])) ++i;
    }
  }
  while (i > 0 && i < l.size() && IsContinuation(l[i])) --i;
  return i;
}

}  // namespace

TextDocument::TextDocument(std::string utf8) : text(std::move(utf8)) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!line_syntax::IsLineEnd(text[i])) continue;
    lineStarts.push_back(start);
    lineEnds.push_back(i);
    start = i + line_syntax::LineEndLength(std::string_view(text), i);
    i = start - 1;
  }
  lineStarts.push_back(start);
  lineEnds.push_back(text.size());
}

std::string_view TextDocument::Line(size_t index) const {
  if (index >= lineStarts.size()) return {};
  return std::string_view(text).substr(lineStarts[index], lineEnds[index] - lineStarts[index]);
}

uint32_t TextDocument::Column(size_t line, size_t byte, PositionEncoding encoding) const {
  const std::string_view l = Line(line);
  byte = std::min(byte, l.size());
  if (encoding == PositionEncoding::kUtf8) return static_cast<uint32_t>(byte);
  uint32_t units = 0;
  for (size_t i = 0; i < byte; ++i)
    if (!IsContinuation(l[i])) units += Utf16Units(l[i]);
  return units;
}

size_t TextDocument::Byte(size_t line, uint32_t column, PositionEncoding encoding) const {
  return ByteInLine(Line(line), column, encoding);
}

size_t TextDocument::Offset(Position p, PositionEncoding encoding) const {
  if (p.line >= lineStarts.size()) return text.size();
  return lineStarts[p.line] + Byte(p.line, p.character, encoding);
}

LineStarts::LineStarts(std::string_view text) {
  starts.push_back(0);
  for (size_t i = 0; i < text.size(); ++i) {
    if (!line_syntax::IsLineEnd(text[i])) continue;
    starts.push_back(i + line_syntax::LineEndLength(text, i));
    i = starts.back() - 1;
  }
}

void LineStarts::Replaced(std::string_view text, size_t from, size_t removed, size_t inserted) {
  const size_t shift = inserted - removed;  // modulo 2^n, as the starts after the edit move
  // From the line that holds the byte before the edit: a CR there and an LF inserted make one line end.
  const auto first = std::upper_bound(starts.begin(), starts.end(), from > 0 ? from - 1 : 0) - 1;
  std::vector<size_t> fresh;
  auto tail = starts.end();  // the first old start that stays (shifted)
  for (size_t i = *first; i < text.size(); ++i) {
    if (!line_syntax::IsLineEnd(text[i])) continue;
    const size_t start = i + line_syntax::LineEndLength(text, i);
    i = start - 1;
    // Past the edit, a start the old text had means the rest is as it was.
    if (start > from + inserted) {
      const auto old = std::lower_bound(first + 1, starts.end(), start - shift);
      if (old != starts.end() && *old == start - shift) {
        tail = old;
        break;
      }
    }
    fresh.push_back(start);
  }
  for (auto it = tail; it != starts.end(); ++it) *it += shift;
  const auto replaced = first + 1;
  const size_t gone = static_cast<size_t>(tail - replaced);
  if (gone == fresh.size()) {
    std::copy(fresh.begin(), fresh.end(), replaced);
  } else {
    const auto at = starts.erase(replaced, tail);
    starts.insert(at, fresh.begin(), fresh.end());
  }
}

size_t LineStarts::Offset(std::string_view text, Position p, PositionEncoding encoding) const {
  if (p.line >= starts.size()) return text.size();
  const size_t start = starts[p.line];
  size_t end = start;
  while (end < text.size() && !line_syntax::IsLineEnd(text[end])) ++end;
  return start + ByteInLine(text.substr(start, end - start), p.character, encoding);
}
