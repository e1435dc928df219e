// The parts of one description line, as byte spans of its UTF-8 text: what
// the description reader takes as a section name, a key, a value and the
// comma-separated items of a value.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct ByteSpan {
  size_t begin = 0;
  size_t end = 0;
  bool Empty() const { return begin == end; }
  bool Holds(size_t offset) const { return offset >= begin && offset <= end; }
};

struct DescriptionLine {
  enum class Kind { kBlank, kSection, kEntry } kind = Kind::kBlank;
  ByteSpan content;                        // the line without its leading and trailing white space
  ByteSpan name;                           // a section's name or an entry's key, trimmed
  ByteSpan value;                          // after the first '=', trimmed, one pair of quotes taken off
  size_t equals = std::string_view::npos;  // offset of that '='
};

// White space as the reader trims it: 09, 0B, 0C, 1A and 20.
bool IsDescriptionBlank(char c);

DescriptionLine ReadDescriptionLine(std::string_view line);

// The items of a value split at ASCII ',', untrimmed, as the card lists read them.
std::vector<ByteSpan> ValueItems(std::string_view line, ByteSpan value);
