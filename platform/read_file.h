// Reading a whole description file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// A file's bytes, in memory that is not zero-filled before they are read into it.
class FileBytes {
 public:
  FileBytes() = default;
  explicit FileBytes(size_t capacity) { Resize(capacity); }
  explicit FileBytes(std::string_view copy) : FileBytes(copy.size()) {
    if (!copy.empty()) copy.copy(bytes.get(), copy.size());
  }
  char* Data() { return bytes.get(); }
  std::string_view View() const { return {bytes.get(), size}; }
  void Truncate(size_t newSize) { size = newSize < size ? newSize : size; }
  // Keeps the first bytes; a large block grows in place of a copy (realloc).
  // Throws std::bad_alloc as new does.
  void Resize(size_t newSize);

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> bytes;
  size_t size = 0;
};

inline void FileBytes::Resize(size_t newSize) {
  char* grown = static_cast<char*>(std::realloc(bytes.get(), newSize > 0 ? newSize : 1));
  if (!grown) throw std::bad_alloc();
  (void)bytes.release();
  bytes.reset(grown);
  size = newSize;
}

// The most a description or a compiled level may hold, from a file or from
// standard input: offsets into both are 32-bit.
inline constexpr uint64_t kLargestInput = UINT32_MAX - 1;

// Why a file could not be read.
enum class ReadFailure {
  kEmptyPath,
  kNotFound,    // no such file, or a folder on the way is missing
  kNotAFolder,  // a part of the path before the last is a file
  kIsFolder,
  kNotRegular,  // a device or pipe (on Windows also CON, NUL, ...)
  kNoPermission,
  kInUse,          // another program holds it locked
  kForbiddenName,  // the system refuses the name itself (Windows: <>:"|?* and the like)
  kNameTooLong,
  kTooLarge,  // 4 GiB or more
  kChanged,   // it changed while it was read, every time it was read
  kOther,     // the device failed while reading, or a cause none of the above names
};

using ReadResult = std::variant<FileBytes, ReadFailure>;

// Where a file read in pieces goes: the reader's own buffer, so that the
// bytes land in place and one buffer serves the whole file.
class ChunkSink {
 public:
  virtual ~ChunkSink() = default;
  // The file is read from its start; it holds `size` bytes as it stands now.
  // Whatever came before is to be forgotten.
  virtual void Begin(uint64_t size) = 0;
  // Where the next bytes go; empty when no more are wanted.
  virtual std::span<char> Space() = 0;
  // `count` bytes arrived at the start of Space(); false asks for the file
  // again from its start (a reader that guessed how to read it and must
  // read it otherwise).
  virtual bool Took(size_t count) = 0;
};

// Reads the regular file at `path` (bytes as typed) into `sink`, to its end or
// until the sink wants no more. A file that is written while it is read is
// read again (Begin anew), as ReadRegularFile does; what the sink took is
// the file only when nothing is returned.
std::optional<ReadFailure> ReadRegularFileInChunks(const std::string& path, ChunkSink& sink);

// The bytes of the regular file at `path` (bytes as typed), or why there are
// none. A file that is written while it is read (its size, time or identity
// differ afterwards) is read again; kChanged when it keeps changing.
// With `limit`, only the file's first `limit` bytes (a look at its start).
ReadResult ReadRegularFile(const std::string& path, size_t limit = SIZE_MAX);

// All of standard input, to its end; kTooLarge beyond kLargestInput.
ReadResult ReadStandardInput();
