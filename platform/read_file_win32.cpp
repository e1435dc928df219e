#include <windows.h>

#include "platform/read_file.h"
#include "platform/wide_path.h"

std::optional<FileBytes> ReadRegularFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // Paths are GBK bytes on every Windows, whatever its ANSI code page.
  const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;  // a folder fails here too
  LARGE_INTEGER size{};
  // Offsets into a description are 32-bit; no description is 4 GiB long.
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart >= 0xFFFFFFFFll) {
    CloseHandle(file);
    return std::nullopt;
  }
  FileBytes bytes(static_cast<size_t>(size.QuadPart));
  size_t filled = 0;
  while (filled < static_cast<size_t>(size.QuadPart)) {
    const size_t want = static_cast<size_t>(size.QuadPart) - filled;
    DWORD got = 0;
    if (!ReadFile(file, bytes.Data() + filled, want > (1u << 30) ? (1u << 30) : static_cast<DWORD>(want), &got,
                  nullptr)) {
      CloseHandle(file);
      return std::nullopt;
    }
    if (got == 0) break;
    filled += got;
  }
  CloseHandle(file);
  bytes.Truncate(filled);
  return bytes;
}

std::optional<FileBytes> ReadStandardInput() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::string all;
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(input, chunk, sizeof chunk, &got, nullptr)) {
      if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the writer is done
      return std::nullopt;
    }
    if (got == 0) break;
    all.append(chunk, got);
  }
  return FileBytes(all);
}
