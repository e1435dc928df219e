#include "lvbtool/lsp/description_lines.h"

namespace {

ByteSpan Trimmed(std::string_view line, size_t begin, size_t end) {
  while (begin < end && IsDescriptionBlank(line[begin])) ++begin;
  while (end > begin && IsDescriptionBlank(line[end - 1])) --end;
  return {begin, end};
}

}  // namespace

bool IsDescriptionBlank(char c) { return c == 0x09 || c == 0x0B || c == 0x0C || c == 0x1A || c == 0x20; }

DescriptionLine ReadDescriptionLine(std::string_view line) {
  DescriptionLine parts;
  parts.content = Trimmed(line, 0, line.size());
  if (parts.content.Empty()) return parts;
  const size_t close = line.rfind(']');
  if (line[parts.content.begin] == '[' && close != std::string_view::npos && close > parts.content.begin) {
    parts.kind = DescriptionLine::Kind::kSection;
    parts.name = Trimmed(line, parts.content.begin + 1, close);
    return parts;
  }
  parts.kind = DescriptionLine::Kind::kEntry;
  parts.equals = line.find('=', parts.content.begin);
  if (parts.equals == std::string_view::npos) {
    parts.name = parts.content;
    parts.value = {parts.content.end, parts.content.end};
  } else {
    parts.name = Trimmed(line, parts.content.begin, parts.equals);
    parts.value = Trimmed(line, parts.equals + 1, line.size());
    const ByteSpan v = parts.value;
    if (v.end - v.begin >= 2 && (line[v.begin] == '"' || line[v.begin] == '\'') && line[v.end - 1] == line[v.begin])
      parts.value = {v.begin + 1, v.end - 1};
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
  items.push_back({start, value.end});
  return items;
}
