// One open document as the server sees it: the client's text by lines, each
// line's parts, the section each line is in, and the description the
// compiler would read from the same text saved as GBK.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/description_file.h"
#include "report/lint.h"
#include "lvbtool/lsp/description_lines.h"
#include "lvbtool/lsp/edited_text.h"
#include "lvbtool/lsp/text_document.h"

class OpenDescription {
 public:
  // The text as it stands after its edits (its GBK form kept with it).
  explicit OpenDescription(const EditedText& text);

  const TextDocument& Document() const { return document; }
  const DescriptionFile& File() const { return file; }
  // An encoding the compiler would misread in that GBK file, as lint says it.
  const std::optional<LintFinding>& Misread() const { return misread; }
  size_t LineCount() const { return document.LineCount(); }
  std::string_view Line(size_t line) const { return document.Line(line); }
  // Taken apart when asked: a large level has millions of lines.
  DescriptionLine Parts(size_t line) const { return ReadDescriptionLine(document.Line(line)); }

  // The header line of the section `line` is in, if any.
  std::optional<size_t> SectionHeader(size_t line) const;
  // That section's name in GBK ("" before the first header).
  std::string SectionName(size_t line) const;

  // A span of a line as GBK bytes, and as UTF-16.
  std::string Gbk(size_t line, ByteSpan span) const;
  std::u16string Wide(size_t line, ByteSpan span) const;

 private:
  TextDocument document;
  std::vector<uint32_t> headerOf;  // per line: header line + 1, 0 before the first header
  DescriptionFile file;
  std::optional<LintFinding> misread;  // made from `file`, so it stands after it
};
