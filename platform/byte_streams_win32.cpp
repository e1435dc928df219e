#include "platform/byte_streams.h"

#include <climits>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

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

bool StandardInputWaiting() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (GetFileType(in) == FILE_TYPE_DISK) return true;  // a file never makes a read wait
  DWORD available = 0;
  // A pipe tells what it holds; a broken one is at its end, which a read returns at once.
  if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE;
  return available > 0;
}
