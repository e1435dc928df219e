/*
 * Reads standard input by bare system calls on descriptor 0, keeping nothing back between calls.
 */
#include "platform/byte_streams.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

size_t ReadStandardInputChunk(char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = read(0, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) return 0;
  }
}

bool StandardInputWaiting() {
#ifdef __EMSCRIPTEN__
  return false;  // Node's streams answer poll as always ready
#else
  pollfd in{0, POLLIN, 0};
  // Timeout 0 makes poll return at once.
  return poll(&in, 1, 0) > 0;
#endif
}
