#include "report/file_kind.h"

#include "compiled/level_document.h"
#include "description/description_file.h"
#include "description/name_folding.h"

FileKind KindOfFile(std::string_view bytes) {
  if (StartsAsCompiledLevel(bytes)) return FileKind::kCompiledLevel;
  // Any section header at all: what a description has and a damaged level hardly ever does.
  for (const auto& section : DescriptionFile::FromBytes(bytes).Sections())
    if (section.line > 0) return FileKind::kDescription;
  return FileKind::kNeither;
}

bool ReadAsCompiledLevel(std::string_view bytes, const std::string& path) {
  if (StartsAsCompiledLevel(bytes)) return true;
  constexpr std::string_view kLevelExtension = ".lvb";
  const bool named = path.size() >= kLevelExtension.size() &&
                     FoldedEqual(std::string_view(path).substr(path.size() - kLevelExtension.size()), kLevelExtension);
  // Only then is the whole file indexed to look for a section header.
  return named && KindOfFile(bytes) == FileKind::kNeither;
}
