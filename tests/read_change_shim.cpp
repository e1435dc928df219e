// Preloaded into a tool (LD_PRELOAD) by the end-to-end tests: the first
// read of one file that reaches a given byte first changes that file (cut to
// a length, or the bytes of another file appended), then reads. What the
// reads of the last pass over the file returned is kept in a log, and a
// second file says the change was made: the test then knows what the tool
// saw. Set by the environment:
//   READ_CHANGE_FILE    the file watched (its device and inode are what count)
//   READ_CHANGE_AT      the byte: the first read that reaches it or starts past it
//   READ_CHANGE_CUT     cut the file to this length, or
//   READ_CHANGE_APPEND  append the bytes of this file
//   READ_CHANGE_LOG     what was read, at its offsets; LOG.changed once the change is made
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);
using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);

ReadFunction RealRead() {
  static const auto real = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  return real;
}
PreadFunction RealPread() {
  static const auto real = reinterpret_cast<PreadFunction>(dlsym(RTLD_NEXT, "pread"));
  return real;
}

struct Watch {
  bool set = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t at = 0;
  bool changed = false;
  int log = -1;
  off_t logged = 0;  // how far the log reaches
};

Watch& State() {
  static Watch watch = [] {
    Watch w;
    const char* file = std::getenv("READ_CHANGE_FILE");
    const char* at = std::getenv("READ_CHANGE_AT");
    struct stat info {};
    if (!file || !at || stat(file, &info) != 0) return w;
    w.set = true;
    w.device = info.st_dev;
    w.inode = info.st_ino;
    w.at = static_cast<off_t>(std::strtoll(at, nullptr, 10));
    if (const char* log = std::getenv("READ_CHANGE_LOG"))
      w.log = open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return w;
  }();
  return watch;
}

bool Watched(int fd) {
  const Watch& w = State();
  struct stat info {};
  return w.set && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == w.device && info.st_ino == w.inode;
}

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void Change() {
  Watch& w = State();
  w.changed = true;
  const char* file = std::getenv("READ_CHANGE_FILE");
  if (const char* cut = std::getenv("READ_CHANGE_CUT")) {
    if (truncate(file, static_cast<off_t>(std::strtoll(cut, nullptr, 10))) != 0) std::abort();
  } else if (const char* append = std::getenv("READ_CHANGE_APPEND")) {
    const int from = open(append, O_RDONLY | O_CLOEXEC);
    const int to = open(file, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (from < 0 || to < 0) std::abort();
    char buffer[65536];
    for (ssize_t n; (n = RealRead()(from, buffer, sizeof buffer)) > 0;) WriteAll(to, buffer, static_cast<size_t>(n));
    close(from);
    close(to);
  }
  if (const char* log = std::getenv("READ_CHANGE_LOG")) {
    const int marker = open((std::string(log) + ".changed").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (marker >= 0) close(marker);
  }
}

// Before a read of `count` bytes at `offset` of the watched file.
void Before(off_t offset, size_t count) {
  Watch& w = State();
  if (!w.changed && count > 0 && offset + static_cast<off_t>(count) > w.at) Change();
}

// After it returned `n` bytes: a read from the start again begins a new pass.
void After(off_t offset, const void* buffer, ssize_t n) {
  Watch& w = State();
  if (w.log < 0 || n <= 0) return;
  if (offset == 0 && w.logged > 0) {
    if (ftruncate(w.log, 0) != 0) std::abort();
    w.logged = 0;
  }
  const auto* bytes = static_cast<const char*>(buffer);
  for (size_t done = 0; done < static_cast<size_t>(n);) {
    const ssize_t k = pwrite(w.log, bytes + done, static_cast<size_t>(n) - done, offset + static_cast<off_t>(done));
    if (k <= 0) std::abort();
    done += static_cast<size_t>(k);
  }
  if (offset + n > w.logged) w.logged = offset + n;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t count) {
  if (!Watched(fd)) return RealRead()(fd, buffer, count);
  const off_t offset = lseek(fd, 0, SEEK_CUR);
  Before(offset, count);
  const ssize_t n = RealRead()(fd, buffer, count);
  After(offset, buffer, n);
  return n;
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t) { return read(fd, buffer, count); }

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  if (!Watched(fd)) return RealPread()(fd, buffer, count, offset);
  Before(offset, count);
  const ssize_t n = RealPread()(fd, buffer, count, offset);
  After(offset, buffer, n);
  return n;
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  using Pread64Function = ssize_t (*)(int, void*, size_t, off64_t);
  static const auto real = reinterpret_cast<Pread64Function>(dlsym(RTLD_NEXT, "pread64"));
  if (!Watched(fd)) return real(fd, buffer, count, offset);
  Before(static_cast<off_t>(offset), count);
  const ssize_t n = real(fd, buffer, count, offset);
  After(static_cast<off_t>(offset), buffer, n);
  return n;
}

}  // extern "C"
