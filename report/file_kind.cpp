#include "report/file_kind.h"

#include "compiled/level_document.h"
#include "description/description_file.h"
#include "description/format_rules.h"
#include "description/name_folding.h"
#include "platform/read_file.h"

FileKind KindOfFile(std::string_view bytes) {
  if (StartsAsCompiledLevel(bytes)) return FileKind::kCompiledLevel;
  return HasSectionHeader(DescriptionFile::FromBytes(bytes)) ? FileKind::kDescription : FileKind::kNeither;
}

bool HasSectionHeader(const DescriptionFile& file) {
  // A header of one of the format's sections, in any encoding a description
  // is read in: what a description has and a damaged level or another
  // program's settings hardly ever do.
  // Looked up, not walked: a level of millions of lines has four sections to ask for.
  for (const SectionRule& rule : SectionRules())
    if (file.LineOf(rule.name, {}).value_or(0) > 0) return true;
  return false;
}

bool HoldsADescription(const std::string& path) {
  // The old level a build replaces is told by its start, not read whole.
  ReadResult start = ReadRegularFile(path, 64);
  const auto* head = std::get_if<FileBytes>(&start);
  if (!head || StartsAsCompiledLevel(head->View())) return false;
  ReadResult read = ReadRegularFile(path);
  const auto* bytes = std::get_if<FileBytes>(&read);
  return bytes && KindOfFile(bytes->View()) == FileKind::kDescription;
}

bool ReadAsCompiledLevel(std::string_view bytes, const std::string& path) {
  if (StartsAsCompiledLevel(bytes)) return true;
  constexpr std::string_view kLevelExtension = ".lvb";
  const bool named = path.size() >= kLevelExtension.size() &&
                     FoldedEqual(std::string_view(path).substr(path.size() - kLevelExtension.size()), kLevelExtension);
  // Only then is the whole file indexed to look for a section header.
  return named && KindOfFile(bytes) == FileKind::kNeither;
}
