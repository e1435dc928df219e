// The compiled level as the pieces of its file, in order: the header (time
// stamp, magic, the four texts), each block's id and size, each block's bytes
// where the document's records hold them, the checksum. Written as they are,
// with no whole-file buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "compiled/level_document.h"
#include "platform/output_file.h"

class LevelPieces {
 public:
  // The document must fit the format (FitsInCompiledFile) and outlive the pieces.
  LevelPieces(const LevelDocument& document, uint32_t timeStamp);
  LevelPieces(LevelPieces&&) = default;  // the pieces point into heap storage, which a move keeps
  LevelPieces& operator=(LevelPieces&&) = default;
  LevelPieces(const LevelPieces&) = delete;
  LevelPieces& operator=(const LevelPieces&) = delete;

  std::span<const OutputPiece> Pieces() const { return pieces; }
  // The pieces joined: the whole file.
  std::vector<uint8_t> Joined() const;

 private:
  std::vector<uint8_t> header;
  std::vector<uint8_t> framing;  // each block's id and size, then the checksum
  std::vector<OutputPiece> pieces;
};

// The pieces of the file stamped with the clock's time; nullopt when the
// level is too large for the format.
std::optional<LevelPieces> CompiledPieces(const LevelDocument& document, const Clock& clock = SystemClock);
