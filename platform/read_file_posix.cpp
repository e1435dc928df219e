#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/read_file.h"

std::optional<std::string> ReadRegularFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // O_NONBLOCK: opening a pipe must not wait for a writer before we can tell it is one.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  size_t filled = 0;
  char more[65536];
  for (;;) {
    // Read straight into place; a file that grew goes on through `more`.
    const bool inPlace = filled < bytes.size();
    const ssize_t n = inPlace ? read(fd, bytes.data() + filled, bytes.size() - filled)
                              : read(fd, more, sizeof more);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    if (!inPlace) bytes.append(more, static_cast<size_t>(n));
    filled += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(filled);
  return bytes;
}
