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

size_t OffsetIn(std::string_view text, Position p, PositionEncoding encoding) {
  size_t start = 0;
  for (uint32_t line = 0; line < p.line; ++line) {
    size_t i = start;
    while (i < text.size() && !line_syntax::IsLineEnd(text[i])) ++i;
    if (i == text.size()) return text.size();
    start = i + line_syntax::LineEndLength(text, i);
  }
  size_t end = start;
  while (end < text.size() && !line_syntax::IsLineEnd(text[end])) ++end;
  return start + ByteInLine(text.substr(start, end - start), p.character, encoding);
}
