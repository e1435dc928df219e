// An open document's text as edits leave it, in the client's UTF-8 and in the
// GBK form the compiler would read from the saved file, both kept up to date
// through edits of ranges: an edit converts only what it inserts, so a key
// typed in a large level costs no conversion of the whole text.
#pragma once

#include <string>
#include <string_view>

#include "lvbtool/lsp/text_document.h"

// The GBK bytes the editor's UTF-8 text would be saved as.
std::string GbkForm(std::string_view utf8);

class EditedText {
 public:
  EditedText() : EditedText(std::string()) {}
  explicit EditedText(std::string utf8);

  const std::string& Utf8() const { return utf8; }
  const std::string& Gbk() const { return gbk; }
  const LineStarts& Lines() const { return utf8Lines; }

  // Replaces [start, end) (in the client's units) with `text` (UTF-8).
  void Replace(Position start, Position end, std::string_view text, PositionEncoding encoding);

 private:
  // The offset in the GBK form of a UTF-8 offset that starts a character.
  size_t GbkOffset(size_t utf8Offset) const;

  std::string utf8;
  LineStarts utf8Lines;
  std::string gbk;
  LineStarts gbkLines;  // the same lines: line ends are the same bytes in both
};
