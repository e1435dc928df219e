#include <windows.h>

#include "platform/read_file.h"
#include "platform/wide_path.h"

namespace {

ReadFailure FailureOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY:
      return ReadFailure::kNotFound;
    case ERROR_DIRECTORY:
      return ReadFailure::kNotAFolder;
    case ERROR_ACCESS_DENIED:
      return ReadFailure::kNoPermission;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return ReadFailure::kInUse;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return ReadFailure::kForbiddenName;
    case ERROR_FILENAME_EXCED_RANGE:
      return ReadFailure::kNameTooLong;
    default:
      return ReadFailure::kOther;
  }
}

}  // namespace

ReadResult ReadRegularFile(const std::string& path) {
  if (path.empty()) return ReadFailure::kEmptyPath;
  const std::wstring wide = WidePath(path);
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder cannot be opened as a file; Windows says only "access denied".
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return ReadFailure::kIsFolder;
    return FailureOf(error);
  }
  LARGE_INTEGER size{};
  std::optional<ReadFailure> refused;
  if (GetFileType(file) != FILE_TYPE_DISK)
    refused = ReadFailure::kNotRegular;
  else if (!GetFileSizeEx(file, &size))
    refused = FailureOf(GetLastError());
  // Offsets into a description are 32-bit; no description is 4 GiB long.
  else if (size.QuadPart >= 0xFFFFFFFFll)
    refused = ReadFailure::kTooLarge;
  if (refused) {
    CloseHandle(file);
    return *refused;
  }
  FileBytes bytes(static_cast<size_t>(size.QuadPart));
  size_t filled = 0;
  while (filled < static_cast<size_t>(size.QuadPart)) {
    const size_t want = static_cast<size_t>(size.QuadPart) - filled;
    DWORD got = 0;
    if (!ReadFile(file, bytes.Data() + filled, want > (1u << 30) ? (1u << 30) : static_cast<DWORD>(want), &got,
                  nullptr)) {
      const ReadFailure failure = FailureOf(GetLastError());
      CloseHandle(file);
      return failure;
    }
    if (got == 0) break;
    filled += got;
  }
  CloseHandle(file);
  bytes.Truncate(filled);
  return bytes;
}

ReadResult ReadStandardInput() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::string all;
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(input, chunk, sizeof chunk, &got, nullptr)) {
      if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the writer is done
      return FailureOf(GetLastError());
    }
    if (got == 0) break;
    all.append(chunk, got);
  }
  return FileBytes(all);
}
