#include "platform/byte_streams.h"

#include <climits>

#include <fcntl.h>
#include <io.h>

namespace {

// Text mode would turn CRLF into LF and count the bytes wrong.
void SetBinary() {
  static const bool done = [] {
    _setmode(0, _O_BINARY);
    return true;
  }();
  (void)done;
}

}  // namespace

size_t ReadStandardInputChunk(char* buffer, size_t size) {
  SetBinary();
  const int n = _read(0, buffer, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
  return n > 0 ? static_cast<size_t>(n) : 0;
}
