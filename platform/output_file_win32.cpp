#include <windows.h>

#include <iterator>
#include <random>

#include "platform/output_file.h"
#include "platform/wide_path.h"

namespace {

WriteFailure Failure(WriteFailure::Kind kind) { return WriteFailure{kind, {}}; }

WriteFailure Reason(DWORD error) {
  switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return Failure(WriteFailure::Kind::kNoFolder);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Failure(WriteFailure::Kind::kNoPermission);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Failure(WriteFailure::Kind::kDiskFull);
    case ERROR_FILE_TOO_LARGE:
      return Failure(WriteFailure::Kind::kTooLarge);
    case ERROR_DIRECTORY:
      return Failure(WriteFailure::Kind::kNotAFolder);
    case ERROR_WRITE_PROTECT:
      return Failure(WriteFailure::Kind::kReadOnly);
    case ERROR_FILENAME_EXCED_RANGE:
      return Failure(WriteFailure::Kind::kNameTooLong);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Failure(WriteFailure::Kind::kExists);
    case ERROR_CANT_RESOLVE_FILENAME:
      return Failure(WriteFailure::Kind::kLinkLoop);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return Failure(WriteFailure::Kind::kForbiddenName);
    default:
      return WriteFailure{WriteFailure::Kind::kOther, std::to_string(error)};
  }
}

DWORD WriteAll(HANDLE file, const uint8_t* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!WriteFile(file, data, chunk, &written, nullptr)) return GetLastError();
    data += written;
    size -= written;
  }
  return ERROR_SUCCESS;
}

// The temporary file's name: short and of one length, so that any name the
// file system takes for the output works.
std::wstring TemporaryName() {
  static std::mt19937_64 engine{std::random_device{}()};
  static constexpr wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::wstring name = L".";
  for (int i = 0; i < 10; ++i) name += kAlphabet[engine() % (std::size(kAlphabet) - 1)];
  return name + L".tmp";
}

// Ctrl+C, Ctrl+Break or a closed console window removes the temporary file
// before the process ends (the handler runs on a thread of its own).
wchar_t cleanupPath[32768];
volatile LONG cleanupArmed = 0;

BOOL WINAPI RemoveTemporary(DWORD) {
  if (InterlockedCompareExchange(&cleanupArmed, 0, 1) == 1) DeleteFileW(cleanupPath);
  return FALSE;  // the usual handling ends the process
}

}  // namespace

std::optional<WriteFailure> WriteWholeFile(const std::string& path, const uint8_t* data, size_t size,
                                           IfExists ifExists) {
  if (path.empty()) return Failure(WriteFailure::Kind::kEmptyPath);
  const std::wstring target = WidePath(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return Failure(WriteFailure::Kind::kIsFolder);

  // A device (NUL, CON, a pipe) is written directly: there is nothing to replace.
  const HANDLE existing = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    if (GetFileType(existing) != FILE_TYPE_DISK) {
      const DWORD error = WriteAll(existing, data, size);
      CloseHandle(existing);
      if (error != ERROR_SUCCESS) return Reason(error);
      return std::nullopt;
    }
    CloseHandle(existing);
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (ifExists == IfExists::kKeep) return Failure(WriteFailure::Kind::kExists);
    // Refused as writing in place would be: a read-only file is kept.
    if (attributes & FILE_ATTRIBUTE_READONLY) return Failure(WriteFailure::Kind::kNoPermission);
  }

  const size_t slash = target.find_last_of(L"\\/:");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = folder + TemporaryName();
    // Shared for deletion, so that the console handler can remove it while it is open.
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return Reason(GetLastError());
  }
  if (file == INVALID_HANDLE_VALUE) return Reason(ERROR_FILE_EXISTS);
  const bool handled = temporary.size() < std::size(cleanupPath);
  if (handled) {
    temporary.copy(cleanupPath, temporary.size());
    cleanupPath[temporary.size()] = 0;
    InterlockedExchange(&cleanupArmed, 1);
    SetConsoleCtrlHandler(RemoveTemporary, TRUE);
  }

  DWORD error = WriteAll(file, data, size);
  if (error == ERROR_SUCCESS && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == ERROR_SUCCESS) error = GetLastError();
  const DWORD replace = ifExists == IfExists::kReplace ? MOVEFILE_REPLACE_EXISTING : 0;
  if (error == ERROR_SUCCESS && !MoveFileExW(temporary.c_str(), target.c_str(), replace | MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  // Once disarmed here, the handler no longer touches the name.
  const bool stillNamed = !handled || InterlockedCompareExchange(&cleanupArmed, 0, 1) == 1;
  if (handled) SetConsoleCtrlHandler(RemoveTemporary, FALSE);
  if (error != ERROR_SUCCESS) {
    if (stillNamed) DeleteFileW(temporary.c_str());
    return Reason(error);
  }
  return std::nullopt;
}
