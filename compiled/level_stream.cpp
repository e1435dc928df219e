/*
 * Parses a compiled level as a state machine over pieces of any size: texts, then block headers
 * and bodies in turn, then the checksum, handing texts and blocks to the sink. Take consumes what
 * it can and returns the count; bytes it leaves must be offered again with more behind them, which
 * LevelChunks does by keeping them at the front of its buffer. Begin must come before Take. A
 * refusal by the sink or a malformed part ends in kStopped, where Intact stays false.
 */
#include "compiled/level_stream.h"

#include <algorithm>
#include <cstring>

#include "compiled/level_checksum.h"

namespace {

// Only the top byte is cast, since shifting 0x80 or more left by 24 does not fit an int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

}  // namespace

void LevelStream::Begin(uint64_t size) {
  fileSize = size;
  at = blockLeft = tried = 0;
  storedChecksum = computedChecksum = 0;
  // Stopping here also keeps fileSize - 4 in Take from wrapping below zero.
  state = size < kSmallestLevel ? State::kStopped : State::kStart;
}

size_t LevelStream::Stop() {
  state = State::kStopped;
  // Take returns this 0 even if it consumed bytes earlier in the same call; Done tells the end.
  return 0;
}

void LevelStream::Sum(std::span<const uint8_t> bytes) {
  computedChecksum = LevelChecksum(computedChecksum, bytes.data(), static_cast<int64_t>(bytes.size()));
}

size_t LevelStream::Take(std::span<const uint8_t> bytes) {
  const uint64_t payloadEnd = fileSize - 4;
  size_t taken = 0;
  while (!Done()) {
    const std::span<const uint8_t> left = bytes.subspan(taken);
    switch (state) {
      case State::kStart: {
        // The texts are read by the whole file's reader, from as much of the file as has come.
        const size_t have = static_cast<size_t>(std::min<uint64_t>(left.size(), payloadEnd));
        // Tried again only on twice as much, so that texts given a byte at a time are not read over and over.
        if (have < kSmallestLevel - 4 || (have < 2 * tried && have < payloadEnd)) return taken;
        // After a try with 1000 bytes the next one waits for 2000 or the whole payload.
        tried = have;
        if (NoLevelStart(left, fileSize)) return Stop();
        size_t end = 0;
        const LevelTexts texts = ReadLevelTexts(left.first(have), end);
        if (texts.damage) {
          // Cut where the texts may go on, or damaged: only more of the file tells.
          if (have == payloadEnd || have > kLargestLevelTexts + kSmallestLevel) return Stop();
          return taken;
        }
        // The sum starts from the file's stamp, its first four bytes, and those bytes are then
        // summed again with the texts.
        computedChecksum = Le32(left.data());
        Sum(left.first(end));
        at = end;
        taken += end;
        if (!to.Texts(texts)) return Stop();
        state = State::kBlockHead;
        break;
      }
      case State::kBlockHead: {
        if (at == payloadEnd) {
          state = State::kChecksum;
          break;
        }
        if (payloadEnd - at < 8) return Stop();
        if (left.size() < 8) return taken;
        const auto id = static_cast<BlockId>(Le32(left.data()));
        const auto size = static_cast<int32_t>(Le32(left.data() + 4));
        // The check above ensures that at least 8 bytes remain, so the unsigned subtraction cannot
        // wrap.
        if (size < 0 || static_cast<uint64_t>(size) > payloadEnd - at - 8) return Stop();
        Sum(left.first(8));
        at += 8;
        taken += 8;
        if (!to.BlockBegins(id, static_cast<size_t>(size))) return Stop();
        blockLeft = static_cast<uint64_t>(size);
        // An empty block goes straight to the next header, so BlockBytes is not called for it.
        state = blockLeft ? State::kBlockBody : State::kBlockHead;
        break;
      }
      case State::kBlockBody: {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(blockLeft, left.size()));
        if (n == 0) return taken;
        Sum(left.first(n));
        at += n;
        taken += n;
        blockLeft -= n;
        if (!to.BlockBytes(left.first(n))) return Stop();
        if (blockLeft == 0) state = State::kBlockHead;
        break;
      }
      case State::kChecksum:
        if (left.size() < 4) return taken;
        storedChecksum = Le32(left.data());
        at += 4;
        taken += 4;
        state = State::kRead;
        break;
      case State::kRead:
      case State::kStopped:
        break;
    }
  }
  return taken;
}

void LevelChunks::Begin(uint64_t fileSize) {
  stream.Begin(fileSize);
  held = 0;
  if (buffer.size() < size) buffer.resize(size);
}

std::span<uint8_t> LevelChunks::Space() {
  if (stream.Done()) return {};
  // Full, and nothing of it taken: what the stream waits for is longer than a chunk.
  if (held == buffer.size()) buffer.resize(std::max<size_t>(buffer.size() * 2, 16));
  return {buffer.data() + held, buffer.size() - held};
}

void LevelChunks::Took(size_t count) {
  held += count;
  const size_t taken = stream.Take({buffer.data(), held});
  // The two ranges may overlap, which memcpy does not allow.
  if (taken) std::memmove(buffer.data(), buffer.data() + taken, held - taken);
  held -= taken;
}

void StreamLevel(std::span<const uint8_t> file, LevelStream& stream, size_t chunk) {
  LevelChunks chunks(stream, chunk);
  chunks.Begin(file.size());
  for (size_t at = 0; at < file.size();) {
    const std::span<uint8_t> space = chunks.Space();
    if (space.empty()) return;
    const size_t n = std::min({space.size(), chunk, file.size() - at});
    std::memcpy(space.data(), file.data() + at, n);
    at += n;
    chunks.Took(n);
  }
}
