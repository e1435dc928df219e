#include "lvbtool/file_kind.h"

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

bool ReadAsCompiledLevel(FileKind kind, const std::string& path) {
  if (kind != FileKind::kNeither) return kind == FileKind::kCompiledLevel;
  constexpr std::string_view kLevelExtension = ".lvb";
  return path.size() >= kLevelExtension.size() &&
         FoldedEqual(std::string_view(path).substr(path.size() - kLevelExtension.size()), kLevelExtension);
}
