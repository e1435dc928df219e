// Reading a whole description file.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// The bytes of the regular file at `path` (bytes as typed), as they were when
// it was opened; nullopt when it is missing, unreadable, or not a regular
// file (a folder, device or pipe).
std::optional<FileBytes> ReadRegularFile(const std::string& path);

// All of standard input, to its end, as bytes; nullopt when it cannot be read.
std::optional<FileBytes> ReadStandardInput();
