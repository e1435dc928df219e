// A compiled level read from its start in pieces, each forgotten once it is
// handed on: the texts, then each block's bytes as they come, then the
// checksum. Memory stays that of the texts and one chunk, whatever the size
// of the blocks. Only a level as a compiler writes it reads this way: a file
// the stream stops at is read whole (ReadCompiledLevel), which says what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "compiled/level_reader.h"

// What the stream hands on, in file order.
class LevelStreamSink {
 public:
  virtual ~LevelStreamSink() = default;
  // The four texts, all read whole; false stops the stream.
  virtual bool Texts(const LevelTexts& texts) = 0;
  // A block's id and size, then its bytes in one or more pieces; false stops the stream.
  virtual bool BlockBegins(BlockId id, size_t size) = 0;
  virtual bool BlockBytes(std::span<const uint8_t> bytes) = 0;
};

class LevelStream {
 public:
  explicit LevelStream(LevelStreamSink& to_) : to(to_) {}

  // A file of `size` bytes is read from its start.
  void Begin(uint64_t size);
  // Takes what it can of the file's next `bytes`; what it leaves must come
  // again, with the bytes after it. Returns how many it took.
  size_t Take(std::span<const uint8_t> bytes);
  // It wants no more: it has read the whole file or stopped.
  bool Done() const { return state == State::kRead || state == State::kStopped; }
  // Every byte was read and the checksum fits.
  bool Intact() const { return state == State::kRead && storedChecksum == computedChecksum; }

 private:
  enum class State { kStart, kBlockHead, kBlockBody, kChecksum, kRead, kStopped };
  size_t Stop();
  void Sum(std::span<const uint8_t> bytes);

  LevelStreamSink& to;
  State state = State::kStart;
  uint64_t fileSize = 0, at = 0;  // at: the offset of the next byte to take
  uint64_t blockLeft = 0;
  size_t tried = 0;  // how much of the file the texts were last looked for in
  uint32_t storedChecksum = 0, computedChecksum = 0;
};

// The buffer a level stream is read into: Begin, then as often as it is not
// Done: Space, fill some of it, Took. One chunk is kept whatever the file's
// size; the texts, taken together, may need it to grow once.
class LevelChunks {
 public:
  explicit LevelChunks(LevelStream& stream_, size_t chunk = size_t{1} << 20) : stream(stream_), size(chunk) {}

  void Begin(uint64_t fileSize);
  // Where the next bytes go; empty when the stream wants no more.
  std::span<uint8_t> Space();
  void Took(size_t count);

 private:
  LevelStream& stream;
  size_t size;
  std::vector<uint8_t> buffer;
  size_t held = 0;  // bytes at the start of the buffer not yet taken
};

// A level already in memory (standard input) through `stream`, copied a
// chunk at a time into its buffer as a file would be read.
void StreamLevel(std::span<const uint8_t> file, LevelStream& stream, size_t chunk = size_t{1} << 20);
