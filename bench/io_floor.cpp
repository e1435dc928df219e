// The physical least of a run, for the whole-run benchmark to measure the
// tools against: read the input through one reused 1 MiB buffer looking at
// every byte (16 at a time: the line feeds counted), then write SIZE bytes
// from a reused buffer into a file beside the output, sync it and rename it
// over the output, as the tool writes (an unnamed file given a temporary name,
// then renamed). The same program is the floor of compile (a description in,
// a level's size out) and of decompile (a level in, its text's size out).
//
//   io_floor INPUT OUTPUT SIZE
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kBuffer = size_t{1} << 20;
alignas(64) unsigned char gBuffer[kBuffer];

// Line feeds in `size` bytes, 16 at a time; the tail byte by byte.
size_t CountLineFeeds(const unsigned char* bytes, size_t size) {
  size_t count = 0, i = 0;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + i));
    count +=
        static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, feed)))));
  }
#else
  for (; i + 16 <= size; i += 16) {
    unsigned block = 0;
    for (size_t j = 0; j < 16; ++j) block += bytes[i + j] == '\n';
    count += block;
  }
#endif
  for (; i < size; ++i) count += bytes[i] == '\n';
  return count;
}

// Every byte of the file at `path`, read once into the reused buffer.
bool Scan(const char* path, size_t& lines) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  lines = 0;
  for (;;) {
    const ssize_t n = read(fd, gBuffer, kBuffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    lines += CountLineFeeds(gBuffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// `size` bytes of the reused buffer in one writev where the system takes that many pieces.
bool WriteRepeated(int fd, size_t size) {
  std::vector<iovec> pieces;
  for (size_t left = size; left > 0;) {
    const size_t n = left < kBuffer ? left : kBuffer;
    pieces.push_back({gBuffer, n});
    left -= n;
  }
  const size_t most = static_cast<size_t>(sysconf(_SC_IOV_MAX) > 0 ? sysconf(_SC_IOV_MAX) : 16);
  size_t first = 0;
  while (first < pieces.size()) {
    const int count = static_cast<int>(std::min(most, pieces.size() - first));
    const ssize_t n = writev(fd, pieces.data() + first, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // What a short write left is taken up piece by piece.
    auto done = static_cast<size_t>(n);
    while (done > 0 && done >= pieces[first].iov_len) done -= pieces[first++].iov_len;
    if (done > 0) {
      pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + done;
      pieces[first].iov_len -= done;
    }
  }
  return true;
}

bool Publish(const std::string& output, size_t size) {
  const size_t slash = output.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : output.substr(0, slash);
  const std::string temporary = folder + "/.io_floor.tmp";
  bool named = false;
  int fd = -1;
#ifdef O_TMPFILE
  fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
  if (fd < 0) {
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    named = true;
  }
  if (fd < 0) return false;
  bool ok = WriteRepeated(fd, size) && fsync(fd) == 0;
  if (ok && !named) {
    unlink(temporary.c_str());
    ok = linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), AT_FDCWD, temporary.c_str(),
                AT_SYMLINK_FOLLOW) == 0;
  }
  ok = ok && rename(temporary.c_str(), output.c_str()) == 0;
  close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: io_floor INPUT OUTPUT SIZE\n");
    return 2;
  }
  size_t lines = 0;
  if (!Scan(argv[1], lines)) {
    std::perror(argv[1]);
    return 1;
  }
  // The output's bytes depend on the scan, so that no compiler can drop it.
  std::memset(gBuffer, static_cast<int>(lines & 0xFF), kBuffer);
  if (!Publish(argv[2], std::strtoull(argv[3], nullptr, 10))) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
