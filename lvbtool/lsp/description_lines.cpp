/*
 * Adapts the shared line syntax to the editor's byte spans: one function splits a line into its
 * name and value, another cuts that value at commas. The spans are offsets into the line passed
 * in, so use them only with that same line.
 */
#include "lvbtool/lsp/description_lines.h"

#include "description/line_syntax.h"

namespace {

ByteSpan Bytes(line_syntax::Span s) { return {s.begin, s.end}; }

}  // namespace

bool IsDescriptionBlank(char c) { return line_syntax::IsBlank(line_syntax::Code(c)); }

// By the reader's own rules; in UTF-8 no byte of a longer character is a bracket.
DescriptionLine ReadDescriptionLine(std::string_view line) {
  const line_syntax::Line read =
      line_syntax::ReadLine(line, 0, ScanLine(line, 0), [](std::string_view, size_t) { return size_t{1}; });
  DescriptionLine parts;
  parts.content = Bytes(read.content);
  parts.name = Bytes(read.name);
  parts.value = Bytes(read.value);
  switch (read.kind) {
    case line_syntax::Line::Kind::kBlank:
      break;
    case line_syntax::Line::Kind::kSection:
      parts.kind = DescriptionLine::Kind::kSection;
      break;
    case line_syntax::Line::Kind::kEntry:
      parts.kind = DescriptionLine::Kind::kEntry;
      // An entry without '=' keeps the default npos, so callers need not know the reader's
      // kAbsent.
      if (read.equals != LineLayout::kAbsent) parts.equals = read.equals;
      break;
  }
  return parts;
}

std::vector<ByteSpan> ValueItems(std::string_view line, ByteSpan value) {
  std::vector<ByteSpan> items;
  size_t start = value.begin;
  for (size_t i = value.begin; i < value.end; ++i) {
    if (line[i] != ',') continue;
    items.push_back({start, i});
    start = i + 1;
  }
  // Pushed even when no comma was seen, so an empty value yields one empty item. For "a,,b" the
  // items are {0,1}, {2,2} and {3,4}.
  items.push_back({start, value.end});
  return items;
}
