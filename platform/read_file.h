// Reading a whole description file.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// A file's bytes, in memory that is not zero-filled before they are read into it.
class FileBytes {
 public:
  FileBytes() = default;
  explicit FileBytes(size_t capacity) : bytes(new char[capacity]), size(capacity) {}
  explicit FileBytes(std::string_view copy) : FileBytes(copy.size()) {
    if (!copy.empty()) copy.copy(bytes.get(), copy.size());
  }
  char* Data() { return bytes.get(); }
  std::string_view View() const { return {bytes.get(), size}; }
  void Truncate(size_t newSize) { size = newSize < size ? newSize : size; }

 private:
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
};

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
  kOther,     // the device failed while reading, or a cause none of the above names
};

using ReadResult = std::variant<FileBytes, ReadFailure>;

// The bytes of the regular file at `path` (bytes as typed), as they were when
// it was opened, or why there are none.
ReadResult ReadRegularFile(const std::string& path);

// All of standard input, to its end.
ReadResult ReadStandardInput();
