#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

// Writes the pieces in order, as many in one call as the system takes;
// returns 0 or the errno of the first failed write.
int WriteAll(int fd, std::span<const OutputPiece> pieces) {
#ifdef IOV_MAX
  constexpr int kBatch = IOV_MAX;
#else
  constexpr int kBatch = 16;
#endif
  constexpr size_t kMostInOneCall = size_t{1} << 30;  // below any ssize_t's limit
  iovec batch[kBatch];
  size_t index = 0, offset = 0;  // the first byte not yet written
  for (;;) {
    int count = 0;
    size_t total = 0;
    for (size_t i = index, at = offset; i < pieces.size() && count < kBatch && total < kMostInOneCall; ++i, at = 0) {
      const size_t length = std::min(pieces[i].size - at, kMostInOneCall - total);
      if (length == 0) continue;
      batch[count++] = iovec{const_cast<uint8_t*>(static_cast<const uint8_t*>(pieces[i].data) + at), length};
      total += length;
    }
    if (count == 0) return 0;
    const ssize_t n = writev(fd, batch, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress: no loop for ever
    for (size_t left = static_cast<size_t>(n); left > 0;) {
      const size_t rest = pieces[index].size - offset;
      if (left < rest) {
        offset += left;
        break;
      }
      left -= rest;
      ++index;
      offset = 0;
    }
  }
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

// The temporary files, each named only while it has a name, and removed by a
// signal that ends the run. Their names are short and of one length, so that
// any output name the file system takes leaves room for them.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kOpenFiles = 8;  // output files open at once
struct Temporary {
  bool taken;
  int folder;
  char name[kTemporaryNameLength + 1];  // empty while no temporary name exists
};
Temporary gTemporaries[kOpenFiles];
size_t gTaken = 0;
bool gInstalled[3];
struct sigaction gPrevious[3];

extern "C" void RemoveTemporariesAndStop(int signal) {
  for (const Temporary& t : gTemporaries)
    if (t.taken && t.name[0]) unlinkat(t.folder, t.name, 0);
  for (size_t i = 0; i < 3; ++i)
    if (kCleanupSignals[i] == signal) sigaction(signal, &gPrevious[i], nullptr);
  raise(signal);  // delivered, as it was meant, once this handler returns
}

// Signals are held off while a temporary name comes or goes, so that the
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

// One output file's temporary name; the handler is in place while any is held.
class TemporaryGuard {
 public:
  // Returns false when as many files are open as there are places.
  bool Take(int folder) {
    const SignalsHeld held;
    for (size_t i = 0; i < kOpenFiles; ++i) {
      if (gTemporaries[i].taken) continue;
      gTemporaries[i] = Temporary{true, folder, {}};
      slot = &gTemporaries[i];
      if (gTaken++ == 0) Install();
      return true;
    }
    return false;
  }
  void Release() {
    if (!slot) return;
    const SignalsHeld held;
    slot->taken = false;
    slot->name[0] = 0;
    slot = nullptr;
    if (--gTaken == 0) Uninstall();
  }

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
        std::memcpy(slot->name, name, sizeof name);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }
  const char* Named() const { return slot->name; }
  // The name is gone (renamed or removed): nothing is left to clean up.
  void Forget() {
    const SignalsHeld held;
    slot->name[0] = 0;
  }
  void Remove() {
    if (!slot) return;
    const SignalsHeld held;
    if (slot->name[0]) unlinkat(slot->folder, slot->name, 0);
    slot->name[0] = 0;
  }

 private:
  static void Install() {
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndStop;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < 3; ++i) {
      sigaction(kCleanupSignals[i], nullptr, &gPrevious[i]);
      gInstalled[i] = gPrevious[i].sa_handler != SIG_IGN;  // an ignored signal (nohup) stays ignored
      if (gInstalled[i]) sigaction(kCleanupSignals[i], &action, nullptr);
    }
  }
  static void Uninstall() {
    for (size_t i = 0; i < 3; ++i)
      if (gInstalled[i]) sigaction(kCleanupSignals[i], &gPrevious[i], nullptr);
  }

  Temporary* slot = nullptr;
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

struct OutputFile::State {
  std::optional<int> stream;  // one of the process's own, written as it is
  int folder = -1;
  int fd = -1;
  bool unnamed = false;
  std::optional<struct stat> replaced;  // the file put in place of
  std::string name;                     // in the folder
  IfExists ifExists = IfExists::kReplace;
  TemporaryGuard temporary;
  std::optional<WriteFailure> failed;

  // Closes what is open; the temporary file goes, unless it has its name.
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
    temporary.Remove();
    temporary.Release();
    if (folder >= 0) close(folder);
    folder = -1;
  }
  ~State() { Close(); }
};

OutputFile::OutputFile(std::unique_ptr<State> state_) : state(std::move(state_)) {}
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;
OutputFile::~OutputFile() = default;

std::variant<OutputFile, WriteFailure> OutputFile::Create(const std::string& path, IfExists ifExists) {
  if (path.empty()) return Failure(WriteFailure::Kind::kEmptyPath);
  // A lowered file-size limit must fail the write, not kill the tool.
  signal(SIGXFSZ, SIG_IGN);

  auto state = std::make_unique<State>();
  std::string target = path;
  struct stat info {};
  bool exists = false;
  if (const int error = FollowLinks(target, info, exists, state->stream)) return Reason(error);
  if (state->stream) return OutputFile(std::move(state));
  if (exists) {
    if (const auto refusal = RefusalOf(info.st_mode)) return Failure(*refusal);
    if (ifExists == IfExists::kKeep) return Failure(WriteFailure::Kind::kExists);
    // Replacing takes what writing in place would take: the right to write the file.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS))
      return Reason(errno);
    state->replaced = info;
  }

  const std::string folderPath = FolderOf(target);
  state->name = target.substr(folderPath.size());
  state->ifExists = ifExists;
#ifdef O_PATH
  state->folder = open(folderPath.empty() ? "." : folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
  state->folder = open(folderPath.empty() ? "." : folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
  if (state->folder < 0) return Reason(errno);
  const int folder = state->folder;

  RemoveLeftovers(folder);
  if (!state->temporary.Take(folder)) return Reason(EMFILE);
  int& fd = state->fd;
  fd = OpenUnnamed(folder);
  state->unnamed = fd >= 0;
  if (state->unnamed) {
    Lock(fd, false);  // nobody else can reach it yet
    return OutputFile(std::move(state));
  }
  if (!UnnamedUnsupported(errno)) return Reason(errno);
  const int error = state->temporary.Name([&](const char* t) {
    fd = openat(folder, t, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    // A later run that took it for a leftover before it was locked has removed it: another name.
    if (!Lock(fd, true) || SameInode(folder, t, fd)) return 0;
    close(fd);
    fd = -1;
    errno = EEXIST;
    return -1;
  });
  if (error != 0) return Reason(error);
  return OutputFile(std::move(state));
}

bool OutputFile::Streams() const { return state->stream.has_value(); }

std::optional<WriteFailure> OutputFile::Write(std::span<const OutputPiece> pieces) {
  if (state->failed) return state->failed;
  const int fd = state->stream ? *state->stream : state->fd;
  if (const int error = fd < 0 ? EBADF : WriteAll(fd, pieces)) state->failed = Reason(error);
  return state->failed;
}

std::optional<WriteFailure> OutputFile::Commit() {
  State& s = *state;
  if (s.failed || s.stream) return s.failed;
  int error = s.fd < 0 ? EBADF : 0;
  if (error == 0 && s.replaced) {
    // Where the owner cannot be kept, the group may still be.
    if (fchown(s.fd, s.replaced->st_uid, s.replaced->st_gid) != 0 &&
        fchown(s.fd, static_cast<uid_t>(-1), s.replaced->st_gid) != 0) {
      // Neither may be kept by this user: the file is then theirs, with the old permissions.
    }
    if (fchmod(s.fd, s.replaced->st_mode & 0777) != 0) error = errno;
  }
  if (error == 0 && fsync(s.fd) != 0 && errno != EINVAL) error = errno;
  // Closed only once it has its name: until then its lock tells it from a leftover.
  if (error == 0) error = Publish(s.temporary, s.folder, s.fd, s.unnamed, s.name, s.ifExists);
  s.Close();
  if (error != 0) s.failed = Reason(error);
  return s.failed;
}
