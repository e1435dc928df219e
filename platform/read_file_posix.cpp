#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/read_file.h"

namespace {

// Maps the pages of a large buffer in one go: taken one fault at a time
// inside read(), they cost more than the copy itself. Kernels without the
// request (before Linux 5.14) fault them in as before.
void PrepareForReading(char* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
  if (end > begin + 16 * page) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)size;
#endif
}

ReadFailure FailureOf(int error) {
  switch (error) {
    case ENOENT:
      return ReadFailure::kNotFound;
    case ENOTDIR:
      return ReadFailure::kNotAFolder;
    case EISDIR:
      return ReadFailure::kIsFolder;
    case EACCES:
    case EPERM:
      return ReadFailure::kNoPermission;
    case ENAMETOOLONG:
      return ReadFailure::kNameTooLong;
    case EFBIG:
    case EOVERFLOW:
      return ReadFailure::kTooLarge;
    case ETXTBSY:
      return ReadFailure::kInUse;
    default:
      return ReadFailure::kOther;
  }
}

}  // namespace

ReadResult ReadRegularFile(const std::string& path) {
  if (path.empty()) return ReadFailure::kEmptyPath;
  // O_NONBLOCK: opening a pipe must not wait for a writer before we can tell it is one.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FailureOf(errno);
  struct stat info {};
  std::optional<ReadFailure> refused;
  if (fstat(fd, &info) != 0)
    refused = FailureOf(errno);
  else if (S_ISDIR(info.st_mode))
    refused = ReadFailure::kIsFolder;
  else if (!S_ISREG(info.st_mode))
    refused = ReadFailure::kNotRegular;
  // Offsets into a description are 32-bit; no description is 4 GiB long.
  else if (static_cast<uint64_t>(info.st_size) >= UINT32_MAX)
    refused = ReadFailure::kTooLarge;
  if (refused) {
    close(fd);
    return *refused;
  }
  FileBytes bytes(static_cast<size_t>(info.st_size));
  PrepareForReading(bytes.Data(), static_cast<size_t>(info.st_size));
  size_t filled = 0;
  while (filled < static_cast<size_t>(info.st_size)) {
    const ssize_t n = read(fd, bytes.Data() + filled, static_cast<size_t>(info.st_size) - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const ReadFailure failure = FailureOf(errno);
      close(fd);
      return failure;
    }
    if (n == 0) break;  // it shrank since it was opened
    filled += static_cast<size_t>(n);
  }
  close(fd);
  bytes.Truncate(filled);
  return bytes;
}

ReadResult ReadStandardInput() {
  std::string all;
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailureOf(errno);
    if (n == 0) break;
    all.append(chunk, static_cast<size_t>(n));
  }
  return FileBytes(all);
}
