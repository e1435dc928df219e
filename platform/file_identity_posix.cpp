/*
 * Gets a file's device and inode from stat for a path and from fstat for a standard stream, and
 * SameFile compares two such answers. The Emscripten build asks Node's fs instead, through one
 * JavaScript function that fills two doubles. Whatever stops the lookup comes back as nullopt.
 */
#include <sys/stat.h>

#include "platform/file_identity.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The runtime's own stat knows nothing of the real standard streams; Node's does.
// clang-format off
EM_JS(int, NodeFileIdentity, (int fd, const char* path, double* out), {
  try {
    const fs = require('fs');
    const info = path ? fs.statSync(UTF8ToString(path)) : fs.fstatSync(fd);
    // Only a stream must be a regular file; a folder given by path still has an identity.
    if (!info.isFile() && !path) return 0;
    // HEAPF64 is indexed in doubles, so the byte address is divided by 8: address 64 is element 8.
    HEAPF64[out >> 3] = info.dev;
    HEAPF64[(out >> 3) + 1] = info.ino;
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

namespace {

std::optional<FileIdentity> Identity(int fd, const char* path) {
  double found[2] = {};
  if (!NodeFileIdentity(fd, path, found)) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(found[0]), static_cast<uint64_t>(found[1])};
}

}  // namespace

std::optional<FileIdentity> IdentityOfFile(const std::string& path) { return Identity(-1, path.c_str()); }

std::optional<FileIdentity> IdentityOfStream(StandardStream stream) {
  return Identity(stream == StandardStream::kInput ? 0 : 1, nullptr);
}

#else

std::optional<FileIdentity> IdentityOfFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::optional<FileIdentity> IdentityOfStream(StandardStream stream) {
  struct stat info {};
  // Descriptors 0 and 1 stay open: they are the process's own.
  if (fstat(stream == StandardStream::kInput ? 0 : 1, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

#endif

bool SameFile(const std::string& a, const std::string& b) {
  const auto x = IdentityOfFile(a);
  // Two empty optionals compare equal, so without testing x two missing files would pass as one.
  return x && x == IdentityOfFile(b);
}
