#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/output_file.h"
#include "platform/temporary_name.h"

namespace {

WriteFailure Failure(WriteFailure::Kind kind) { return WriteFailure{kind, {}}; }

WriteFailure Reason(int error) {
  switch (error) {
    case ENOENT:
      return Failure(WriteFailure::Kind::kNoFolder);
    case EISDIR:
      return Failure(WriteFailure::Kind::kIsFolder);
    case EACCES:
    case EPERM:
      return Failure(WriteFailure::Kind::kNoPermission);
    case ENOSPC:
    case EDQUOT:
      return Failure(WriteFailure::Kind::kDiskFull);
    case EFBIG:
      return Failure(WriteFailure::Kind::kTooLarge);
    case ENOTDIR:
      return Failure(WriteFailure::Kind::kNotAFolder);
    case EROFS:
      return Failure(WriteFailure::Kind::kReadOnly);
    case ENAMETOOLONG:
      return Failure(WriteFailure::Kind::kNameTooLong);
    case EEXIST:
      return Failure(WriteFailure::Kind::kExists);
    case ELOOP:
      return Failure(WriteFailure::Kind::kLinkLoop);
    default:
      return WriteFailure{WriteFailure::Kind::kOther, std::strerror(error)};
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

// The descriptor a path names when it is one of this process's open streams
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N): written as it is,
// where following the link would name a pipe or a terminal as a file.
std::optional<int> OwnDescriptor(std::string_view path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (path.substr(0, folder.size()) != folder) continue;
    const std::string_view digits = path.substr(folder.size());
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    int fd = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      fd = fd * 10 + (c - '0');
    }
    return fd;
  }
  return std::nullopt;
}

std::optional<WriteFailure> WriteToDescriptor(int fd, const uint8_t* data, size_t size) {
  if (const int error = WriteAll(fd, data, size)) return Reason(error);
  return std::nullopt;
}

// What is no file to write into is refused by what it is, before it is
// opened: opening a pipe with no reader would wait for ever.
std::optional<WriteFailure::Kind> RefusalOf(mode_t mode) {
  if (S_ISDIR(mode)) return WriteFailure::Kind::kIsFolder;
  if (S_ISFIFO(mode)) return WriteFailure::Kind::kFifo;
  if (S_ISSOCK(mode)) return WriteFailure::Kind::kSocket;
  if (!S_ISREG(mode)) return WriteFailure::Kind::kDevice;
  return std::nullopt;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path ends at once its symbolic links are followed, which need
// not exist yet (a dangling link names the file to create), or the open
// stream it names. Sets `info` and `exists`, or `descriptor`; returns the
// errno that stops it, or 0.
int FollowLinks(std::string& target, struct stat& info, bool& exists, std::optional<int>& descriptor) {
  exists = false;
  for (int hops = 0;; ++hops) {
    if ((descriptor = OwnDescriptor(target))) return 0;
    if (lstat(target.c_str(), &info) != 0) {
      if (errno == ENOENT && target.back() != '/') return 0;
      return errno;
    }
    if (!S_ISLNK(info.st_mode)) {
      exists = true;
      return 0;
    }
    if (hops == 40) return ELOOP;  // as the kernel counts
    std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
    const ssize_t n = readlink(target.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    link.resize(static_cast<size_t>(n));
    if (link.empty()) return ENOENT;
    target = link[0] == '/' ? link : FolderOf(target) + link;
  }
}

// The temporary file, named only while it has a name, and removed by a
// signal that ends the run. Its name is short and of one length, so that any
// output name the file system takes leaves room for it.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
int gFolder = -1;
char gTemporary[kTemporaryNameLength + 1];  // empty while no temporary name exists
struct sigaction gPrevious[3];

extern "C" void RemoveTemporaryAndStop(int signal) {
  if (gTemporary[0]) unlinkat(gFolder, gTemporary, 0);
  for (size_t i = 0; i < 3; ++i)
    if (kCleanupSignals[i] == signal) sigaction(signal, &gPrevious[i], nullptr);
  raise(signal);  // delivered, as it was meant, once this handler returns
}

// Signals are held off while the temporary name comes or goes, so that the
// handler never sees a name half set or removes one that is not ours.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kCleanupSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &before);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }

 private:
  sigset_t before;
};

class TemporaryGuard {
 public:
  explicit TemporaryGuard(int folder) {
    gFolder = folder;
    gTemporary[0] = 0;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndStop;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < 3; ++i) {
      sigaction(kCleanupSignals[i], nullptr, &gPrevious[i]);
      installed[i] = gPrevious[i].sa_handler != SIG_IGN;  // an ignored signal (nohup) stays ignored
      if (installed[i]) sigaction(kCleanupSignals[i], &action, nullptr);
    }
  }
  ~TemporaryGuard() {
    Forget();
    for (size_t i = 0; i < 3; ++i)
      if (installed[i]) sigaction(kCleanupSignals[i], &gPrevious[i], nullptr);
  }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;

  // Runs `create(name)` (0 or -1 and errno) under fresh names until one is
  // not taken; returns 0 or the errno that stopped it.
  template <typename Create>
  int Name(Create create) {
    static std::mt19937_64 engine{std::random_device{}()};
    for (int attempt = 0; attempt < 16; ++attempt) {
      const SignalsHeld held;
      char name[kTemporaryNameLength + 1];
      const std::string fresh = FreshTemporaryName([&] { return engine(); });
      std::memcpy(name, fresh.c_str(), sizeof name);
      if (create(name) == 0) {
        std::memcpy(gTemporary, name, sizeof name);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }
  const char* Named() const { return gTemporary; }
  // The name is gone (renamed or removed): nothing is left to clean up.
  void Forget() {
    const SignalsHeld held;
    gTemporary[0] = 0;
  }
  void Remove() {
    const SignalsHeld held;
    if (gTemporary[0]) unlinkat(gFolder, gTemporary, 0);
    gTemporary[0] = 0;
  }

 private:
  bool installed[3] = {};
};

// While the run holds its temporary file, the file is locked; a later run
// takes the lock of a leftover only once no run holds it (a run ended by
// SIGKILL), and only then removes it. A file system without locks keeps its
// leftovers.
bool Lock(int fd, bool wait) {
#ifdef __EMSCRIPTEN__
  (void)fd;
  (void)wait;
  return false;  // the runtime grants every lock: none would tell a live run from a dead one
#else
  for (;;) {
    if (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
    if (errno != EINTR) return false;
  }
#endif
}

bool SameInode(int folder, const char* name, int fd) {
  struct stat named {
  }, open{};
  return fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void RemoveLeftovers(int folder) {
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (!entries) {
    close(listing);
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    const int fd = openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && Lock(fd, false) && SameInode(folder, entry->d_name, fd))
      unlinkat(folder, entry->d_name, 0);
    close(fd);
  }
  closedir(entries);
}

// A file opened without a name, given one only once complete (Linux): kill -9
// while it is written leaves nothing behind (and in the moment between its
// temporary name and its rename, the next write removes it). Needs /proc to
// name it.
int OpenUnnamed(int folder) {
#ifdef O_TMPFILE
  if (access("/proc/self/fd", X_OK) != 0) return -1;
  return openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
  (void)folder;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

bool UnnamedUnsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

int Publish(TemporaryGuard& temporary, int folder, int fd, bool unnamed, const std::string& name, IfExists ifExists) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (unnamed && ifExists == IfExists::kKeep)
    return linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  if (unnamed) {
    if (const int error =
            temporary.Name([&](const char* t) { return linkat(AT_FDCWD, self.c_str(), folder, t, AT_SYMLINK_FOLLOW); }))
      return error;
  }
  if (ifExists == IfExists::kKeep) {
    // A hard link fails where the name is taken; a file system without them falls back to a check.
    if (linkat(folder, temporary.Named(), folder, name.c_str(), 0) == 0) {
      temporary.Remove();
      return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return errno;
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  }
  const SignalsHeld held;
  if (renameat(folder, temporary.Named(), folder, name.c_str()) != 0) return errno;
  temporary.Forget();
  return 0;
}

}  // namespace

std::optional<WriteFailure> WriteWholeFile(const std::string& path, const uint8_t* data, size_t size,
                                           IfExists ifExists) {
  if (path.empty()) return Failure(WriteFailure::Kind::kEmptyPath);
  // A lowered file-size limit must fail the write, not kill the tool.
  signal(SIGXFSZ, SIG_IGN);

  std::string target = path;
  struct stat info {};
  bool exists = false;
  std::optional<int> descriptor;
  if (const int error = FollowLinks(target, info, exists, descriptor)) return Reason(error);
  if (descriptor) return WriteToDescriptor(*descriptor, data, size);
  if (exists) {
    if (const auto refusal = RefusalOf(info.st_mode)) return Failure(*refusal);
    if (ifExists == IfExists::kKeep) return Failure(WriteFailure::Kind::kExists);
    // Replacing takes what writing in place would take: the right to write the file.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS))
      return Reason(errno);
  }

  const std::string folderPath = FolderOf(target);
  const std::string name = target.substr(folderPath.size());
#ifdef O_PATH
  const int folder = open(folderPath.empty() ? "." : folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
  const int folder = open(folderPath.empty() ? "." : folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
  if (folder < 0) return Reason(errno);

  RemoveLeftovers(folder);
  int error = 0;
  {
    TemporaryGuard temporary(folder);
    int fd = OpenUnnamed(folder);
    const bool unnamed = fd >= 0;
    if (unnamed) {
      Lock(fd, false);  // nobody else can reach it yet
    } else if (UnnamedUnsupported(errno)) {
      error = temporary.Name([&](const char* t) {
        fd = openat(folder, t, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return -1;
        // A later run that took it for a leftover before it was locked has removed it: another name.
        if (!Lock(fd, true) || SameInode(folder, t, fd)) return 0;
        close(fd);
        errno = EEXIST;
        return -1;
      });
    } else {
      error = errno;
    }
    if (error == 0) {
      error = WriteAll(fd, data, size);
      if (error == 0 && exists) {
        // Where the owner cannot be kept, the group may still be.
        if (fchown(fd, info.st_uid, info.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
          // Neither may be kept by this user: the file is then theirs, with the old permissions.
        }
        if (fchmod(fd, info.st_mode & 0777) != 0) error = errno;
      }
      if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
      // Closed only once it has its name: until then its lock tells it from a leftover.
      if (error == 0) error = Publish(temporary, folder, fd, unnamed, name, ifExists);
      close(fd);
      if (error != 0) temporary.Remove();
    }
  }
  close(folder);
  if (error != 0) return Reason(error);
  return std::nullopt;
}
