#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <iterator>

#include "platform/read_file.h"

namespace {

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

// What tells one state of a file from another: a write changes the size or
// the time, a replacement the identity.
struct Snapshot {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
};

Snapshot SnapshotOf(const struct stat& info) { return {info.st_dev, info.st_ino, info.st_size, info.st_mtim}; }

bool operator==(const Snapshot& a, const Snapshot& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec;
}

// A sink asks for the file again at most this often; more is a sink's fault.
constexpr int kMostStartsAgain = 4;

// One read of the file into `sink`; `changed` says it was written or replaced meanwhile.
std::optional<ReadFailure> ReadOnce(const std::string& path, ChunkSink& sink, bool& changed) {
  changed = false;
  struct stat info {};
  // A pipe is told before it is opened, and opened with O_NONBLOCK should it
  // come meanwhile: opening it must not wait for a writer (WebAssembly's
  // runtime under Node ignores O_NONBLOCK).
  if (stat(path.c_str(), &info) != 0) return FailureOf(errno);
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return ReadFailure::kNotRegular;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FailureOf(errno);
  std::optional<ReadFailure> refused;
  if (fstat(fd, &info) != 0)
    refused = FailureOf(errno);
  else if (S_ISDIR(info.st_mode))
    refused = ReadFailure::kIsFolder;
  else if (!S_ISREG(info.st_mode))
    refused = ReadFailure::kNotRegular;
  // Offsets into a description are 32-bit; no description is 4 GiB long.
  else if (static_cast<uint64_t>(info.st_size) > kLargestInput)
    refused = ReadFailure::kTooLarge;
  if (refused) {
    close(fd);
    return refused;
  }
  const Snapshot before = SnapshotOf(info);
  const auto size = static_cast<uint64_t>(info.st_size);
  sink.Begin(size);
  uint64_t total = 0;
  bool atEnd = false;
  for (int startsAgain = 0;;) {
    const std::span<char> space = sink.Space();
    if (space.empty()) break;
    const ssize_t n = read(fd, space.data(), space.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refused = FailureOf(errno);
    // It grew past what a description may hold since it was opened.
    if (n > 0 && (total += static_cast<uint64_t>(n)) > kLargestInput) refused = ReadFailure::kTooLarge;
    if (refused) {
      close(fd);
      return refused;
    }
    if (n == 0) {
      atEnd = true;
      break;
    }
    if (!sink.Took(static_cast<size_t>(n))) {
      if (++startsAgain > kMostStartsAgain || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return ReadFailure::kOther;
      }
      sink.Begin(size);
      total = 0;
    }
  }
  struct stat after {
  }, named{};
  changed = (atEnd && total != size) || fstat(fd, &after) != 0 || !(SnapshotOf(after) == before) ||
            stat(path.c_str(), &named) != 0 || !(SnapshotOf(named) == before);
  close(fd);
  return std::nullopt;
}

}  // namespace

std::optional<ReadFailure> ReadRegularFileInChunks(const std::string& path, ChunkSink& sink) {
  if (path.empty()) return ReadFailure::kEmptyPath;
  // A writer is given a moment to finish before the file is read again.
  constexpr long kPausesMs[] = {20, 200};
  for (size_t attempt = 0;; ++attempt) {
    bool changed = false;
    const std::optional<ReadFailure> failure = ReadOnce(path, sink, changed);
    if (!changed) return failure;
    if (attempt == std::size(kPausesMs)) return ReadFailure::kChanged;
    const timespec pause{0, kPausesMs[attempt] * 1000000};
    nanosleep(&pause, nullptr);
  }
}

ReadResult ReadStandardInput() {
  FileBytes all(size_t{1} << 16);
  size_t filled = 0;
  for (;;) {
    if (filled == all.View().size()) {
      // Never more than a file may hold; /dev/zero would otherwise fill the memory.
      if (filled > kLargestInput) return ReadFailure::kTooLarge;
      all.Resize(static_cast<size_t>(std::min<uint64_t>(uint64_t{filled} * 2, kLargestInput + 1)));
    }
    const ssize_t n = read(STDIN_FILENO, all.Data() + filled, all.View().size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailureOf(errno);
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  all.Truncate(filled);
  return all;
}
