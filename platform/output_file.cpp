/*
 * Writes a whole file in one call by taking an OutputFile through Create, Write and Commit,
 * stopping at the first failure.
 */
#include "platform/output_file.h"

std::optional<WriteFailure> WriteWholeFile(const std::string& path, std::span<const OutputPiece> pieces,
                                           IfExists ifExists) {
  auto created = OutputFile::Create(path, ifExists);
  if (auto* failure = std::get_if<WriteFailure>(&created)) return std::move(*failure);
  OutputFile& file = std::get<OutputFile>(created);
  // Returning here destroys the file uncommitted, which discards what was written and leaves an
  // existing file unchanged.
  if (auto failure = file.Write(pieces)) return failure;
  return file.Commit();
}

std::optional<WriteFailure> WriteWholeFile(const std::string& path, const uint8_t* data, size_t size,
                                           IfExists ifExists) {
  const OutputPiece whole{data, size};
  return WriteWholeFile(path, std::span(&whole, 1), ifExists);
}
