#include "platform/byte_streams.h"

#include <climits>

#include <fcntl.h>
#include <io.h>

namespace {

// Text mode would turn CRLF into LF and count the bytes wrong.
void SetBinary() {
  static const bool done = [] {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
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

bool WriteStandardOutputBytes(std::string_view bytes) {
  SetBinary();
  while (!bytes.empty()) {
    const int n = _write(1, bytes.data(), static_cast<unsigned>(bytes.size() > INT_MAX ? INT_MAX : bytes.size()));
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}
