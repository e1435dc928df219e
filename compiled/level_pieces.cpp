/*
 * Lays a compiled level out as a list of byte ranges and chains the checksum over them. The header
 * and the blocks' ids and sizes are built in the object's own vectors, while block data stays
 * where the document points. The constructor fills the list in file order, so Joined and a
 * piecewise write need only walk it. CompiledPieces puts the size check in front.
 */
#include "compiled/level_pieces.h"

#include "compiled/buffer.h"
#include "compiled/level_checksum.h"

namespace {

// Lowest byte first: 12 becomes 0C 00 00 00.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

LevelPieces::LevelPieces(const LevelDocument& document, uint32_t timeStamp) {
  Buffer out;
  out.PutInt32(static_cast<int32_t>(timeStamp));
  out.PutInt16(static_cast<int32_t>(kLevelMagic.size()));
  for (char c : kLevelMagic) out.PutByte(static_cast<uint8_t>(c));
  out.PutUtf8String(document.LevelName());
  out.PutUtf8String(document.Version());
  out.PutByte(0);
  out.PutUtf8String(document.Description());
  out.PutUtf8String(document.Author());
  header = out.Release();

  // Reserved whole before any piece points into it.
  const auto& blocks = document.Blocks();
  // 8 bytes for each block and 4 for the checksum. If framing grew past this, it would reallocate
  // and leave the earlier pieces pointing at freed memory.
  framing.reserve(8 * blocks.size() + 4);
  pieces.reserve(2 * blocks.size() + 2);
  pieces.push_back(OutputPiece{header.data(), header.size()});
  for (const auto& [id, ref] : blocks) {
    PutLittleEndian(framing, static_cast<uint32_t>(id));
    PutLittleEndian(framing, static_cast<uint32_t>(ref.size));
    pieces.push_back(OutputPiece{framing.data() + framing.size() - 8, 8});
    // An empty block still has its id and size in the file, but gets no data piece.
    if (ref.size > 0) pieces.push_back(OutputPiece{ref.data, static_cast<size_t>(ref.size)});
  }
  // The time stamp seeds the checksum, and is the first of the bytes it covers.
  PutLittleEndian(framing, LevelChecksum(timeStamp, pieces));
  // Added after the checksum is taken, so the checksum does not cover itself.
  pieces.push_back(OutputPiece{framing.data() + framing.size() - 4, 4});
}

std::vector<uint8_t> LevelPieces::Joined() const {
  size_t size = 0;
  for (const OutputPiece& piece : pieces) size += piece.size;
  std::vector<uint8_t> file;
  file.reserve(size);
  for (const OutputPiece& piece : pieces) {
    const auto* bytes = static_cast<const uint8_t*>(piece.data);
    file.insert(file.end(), bytes, bytes + piece.size);
  }
  return file;
}

std::optional<LevelPieces> CompiledPieces(const LevelDocument& document, const Clock& clock) {
  // Checked before the clock is read or any piece is built.
  if (!document.FitsInCompiledFile()) return std::nullopt;
  return LevelPieces(document, static_cast<uint32_t>(clock()));  // the low 32 bits
}
