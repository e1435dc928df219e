// An open document's UTF-8 text by lines, and positions in the units the
// client counts in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class PositionEncoding { kUtf16, kUtf8 };

struct Position {
  uint32_t line = 0;
  uint32_t character = 0;  // in the session's units
};

class TextDocument {
 public:
  TextDocument() : TextDocument(std::string()) {}
  explicit TextDocument(std::string utf8);

  const std::string& Text() const { return text; }
  // Lines end at CRLF, CR or LF, as they do for the description reader.
  size_t LineCount() const { return lineStarts.size(); }
  // The line without its end; empty past the last line.
  std::string_view Line(size_t index) const;

  // A byte offset within a line in the client's units, and back; a column past
  // the line's end means its end, one inside a character its start.
  uint32_t Column(size_t line, size_t byte, PositionEncoding encoding) const;
  size_t Byte(size_t line, uint32_t column, PositionEncoding encoding) const;
  // The offset in the text of a position (clamped to the text).
  size_t Offset(Position p, PositionEncoding encoding) const;

 private:
  std::string text;
  std::vector<size_t> lineStarts;
  std::vector<size_t> lineEnds;  // before the line end
};

// Where each line of a text starts (as TextDocument counts lines), kept up to
// date through edits: an edit reads only the lines about it, so a burst of
// keys in a large level costs no read of the whole text per key.
class LineStarts {
 public:
  explicit LineStarts(std::string_view text);

  size_t Count() const { return starts.size(); }
  // The offset in `text` of a position (clamped), as TextDocument's Offset.
  size_t Offset(std::string_view text, Position p, PositionEncoding encoding) const;
  // The bytes [from, from + removed) were replaced by `inserted` bytes;
  // `text` is the text after.
  void Replaced(std::string_view text, size_t from, size_t removed, size_t inserted);

  const std::vector<size_t>& Starts() const { return starts; }

 private:
  std::vector<size_t> starts;
};
