#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/output_file.h"
#include "platform/write_failure_reasons.h"

namespace {

std::string Reason(int error) {
  switch (error) {
    case ENOENT: return std::string(reasons::kNoFolder);
    case EISDIR: return std::string(reasons::kIsFolder);
    case EACCES:
    case EPERM: return std::string(reasons::kNoPermission);
    case ENOSPC:
    case EDQUOT: return std::string(reasons::kDiskFull);
    case EFBIG: return std::string(reasons::kTooLarge);
    case ENOTDIR: return std::string(reasons::kNotAFolder);
    case EROFS: return std::string(reasons::kReadOnly);
    case ENAMETOOLONG: return std::string(reasons::kNameTooLong);
    default: return std::string(reasons::kOther) + " (" + std::strerror(error) + ")";
  }
}

// Returns 0 or the errno of the first failed write.
int WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

std::string RandomSuffix() {
  static std::mt19937_64 engine{std::random_device{}()};
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (int i = 0; i < 12; ++i) s += kAlphabet[engine() % (sizeof kAlphabet - 1)];
  return s;
}

std::optional<std::string> WriteDirectly(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  const int error = WriteAll(fd, data, size);
  if (close(fd) != 0 && error == 0) return Reason(errno);
  if (error != 0) return Reason(error);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
  if (path.empty()) return std::string(reasons::kEmptyPath);
  // A lowered file-size limit must fail the write, not kill the tool.
  signal(SIGXFSZ, SIG_IGN);

  std::string target = path;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return std::string(reasons::kIsFolder);
    if (!S_ISREG(info.st_mode)) return WriteDirectly(path, data, size);
    // Replace what a link points at, keeping the link.
    if (char* resolved = realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  } else if (!path.empty() && path.back() == '/') {
    return Reason(errno);
  }

  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = folder + "." + name + "." + RandomSuffix() + ".tmp";
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Reason(errno);
  }
  if (fd < 0) return Reason(EEXIST);

  int error = WriteAll(fd, data, size);
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return Reason(error);
  }
  return std::nullopt;
}
