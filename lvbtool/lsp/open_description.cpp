/*
 * Reads one edited text twice, as UTF-8 lines for the editor and as GBK bytes for the description,
 * and notes once for each line which section header stands above it, so that later look-ups need
 * no search.
 */
#include "lvbtool/lsp/open_description.h"

#include "lvbtool/lsp/edited_text.h"
#include "report/misread_encoding.h"
#include "text/cp936.h"
#include "text/unicode.h"

OpenDescription::OpenDescription(const EditedText& text)
    : document(text.Utf8()),
      file(DescriptionFile::FromBytes(std::string_view(text.Gbk()))),
      misread(MisreadEncoding(text.Gbk(), file)) {
  headerOf.reserve(document.LineCount());
  uint32_t header = 0;
  for (size_t i = 0; i < document.LineCount(); ++i) {
    if (ReadDescriptionLine(document.Line(i)).kind == DescriptionLine::Kind::kSection)
      header = static_cast<uint32_t>(i + 1);
    headerOf.push_back(header);
  }
}

std::optional<size_t> OpenDescription::SectionHeader(size_t line) const {
  if (line >= headerOf.size() || headerOf[line] == 0) return std::nullopt;
  return headerOf[line] - 1;
}

std::string OpenDescription::SectionName(size_t line) const {
  const auto header = SectionHeader(line);
  return header ? Gbk(*header, Parts(*header).name) : std::string();
}

std::string OpenDescription::Gbk(size_t line, ByteSpan span) const { return WideToAnsi(Wide(line, span)); }

std::u16string OpenDescription::Wide(size_t line, ByteSpan span) const {
  return DecodeUtf8Lenient(Line(line).substr(span.begin, span.end - span.begin));
}
