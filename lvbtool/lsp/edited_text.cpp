#include "lvbtool/lsp/edited_text.h"

#include <algorithm>

#include "text/cp936.h"
#include "text/unicode.h"

std::string GbkForm(std::string_view utf8) { return WideToAnsi(DecodeUtf8Lenient(utf8)); }

EditedText::EditedText(std::string text) : utf8(std::move(text)), utf8Lines(utf8), gbk(GbkForm(utf8)), gbkLines(gbk) {}

size_t EditedText::GbkOffset(size_t offset) const {
  const auto& starts = utf8Lines.Starts();
  const size_t line = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
  const size_t from = starts[line];
  return gbkLines.Starts()[line] + GbkForm(std::string_view(utf8).substr(from, offset - from)).size();
}

void EditedText::Replace(Position start, Position end, std::string_view text, PositionEncoding encoding) {
  const size_t from = utf8Lines.Offset(utf8, start, encoding);
  const size_t to = std::max(from, utf8Lines.Offset(utf8, end, encoding));
  // Conversion is character by character and the text is whole characters
  // (the client's JSON is read as valid UTF-8), so the GBK form of a range is
  // the range of the GBK form.
  const size_t gbkFrom = GbkOffset(from), gbkTo = GbkOffset(to);
  const std::string inserted = GbkForm(text);
  utf8.replace(from, to - from, text);
  utf8Lines.Replaced(utf8, from, to - from, text.size());
  gbk.replace(gbkFrom, gbkTo - gbkFrom, inserted);
  gbkLines.Replaced(gbk, gbkFrom, gbkTo - gbkFrom, inserted.size());
}
