#include <windows.h>

#include <iterator>
#include <random>

#include "platform/output_file.h"
#include "platform/temporary_name.h"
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

std::wstring TemporaryName() {
  static std::mt19937_64 engine{std::random_device{}()};
  const std::string name = FreshTemporaryName([] { return engine(); });
  return std::wstring(name.begin(), name.end());
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9 (and the console's CONIN$, CONOUT$) name
// devices in every folder, whatever follows a dot: never a file to create.
bool IsReservedName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/:");
  std::wstring stem = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
  stem = stem.substr(0, stem.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (wchar_t& c : stem)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" || stem == L"CONIN$" || stem == L"CONOUT$")
    return true;
  return stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) && stem[3] >= L'1' &&
         stem[3] <= L'9';
}

// A leftover of a run that was ended by force: of the temporary files' naming
// and open nowhere (a run keeps its own open, from its creation until it has
// its final name). The exclusive open fails while any handle is open.
void RemoveLeftovers(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L".diy2lvb-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (name.size() != kTemporaryNameLength) continue;
    if (!IsTemporaryName(std::string(name.begin(), name.end()))) continue;
    const HANDLE leftover = CreateFileW((folder + name).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (leftover != INVALID_HANDLE_VALUE) CloseHandle(leftover);
  } while (FindNextFileW(search, &found));
  FindClose(search);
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
  if (IsReservedName(target)) return Failure(WriteFailure::Kind::kReservedName);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return Failure(WriteFailure::Kind::kIsFolder);

  // What is no file (a pipe, a device) is refused, asking for no access: nothing is written to it.
  const HANDLE existing = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(existing);
    CloseHandle(existing);
    if (type == FILE_TYPE_PIPE) return Failure(WriteFailure::Kind::kFifo);
    if (type != FILE_TYPE_DISK) return Failure(WriteFailure::Kind::kDevice);
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (ifExists == IfExists::kKeep) return Failure(WriteFailure::Kind::kExists);
    // Refused as writing in place would be: a read-only file is kept.
    if (attributes & FILE_ATTRIBUTE_READONLY) return Failure(WriteFailure::Kind::kNoPermission);
  }

  const size_t slash = target.find_last_of(L"\\/:");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
  RemoveLeftovers(folder);
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = folder + TemporaryName();
    // Shared for deletion: the console handler removes it, and MoveFileEx names it, while it is open.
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
  // Kept open until it has its name: an open file is no leftover to a later run.
  const DWORD replace = ifExists == IfExists::kReplace ? MOVEFILE_REPLACE_EXISTING : 0;
  if (error == ERROR_SUCCESS && !MoveFileExW(temporary.c_str(), target.c_str(), replace | MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  if (!CloseHandle(file) && error == ERROR_SUCCESS) error = GetLastError();
  // Once disarmed here, the handler no longer touches the name.
  const bool stillNamed = !handled || InterlockedCompareExchange(&cleanupArmed, 0, 1) == 1;
  if (handled) SetConsoleCtrlHandler(RemoveTemporary, FALSE);
  if (error != ERROR_SUCCESS) {
    if (stillNamed) DeleteFileW(temporary.c_str());
    return Reason(error);
  }
  return std::nullopt;
}
