#include "platform/byte_streams.h"

#include <cerrno>

#include <unistd.h>

size_t ReadStandardInputChunk(char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = read(0, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) return 0;
  }
}
