#include <windows.h>

#include <iterator>
#include <optional>
#include <random>
#include <span>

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

DWORD WriteAll(HANDLE file, std::span<const OutputPiece> pieces) {
  for (const OutputPiece& piece : pieces) {
    const auto* data = static_cast<const uint8_t*>(piece.data);
    for (size_t size = piece.size; size > 0;) {
      DWORD written = 0;
      const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
      if (!WriteFile(file, data, chunk, &written, nullptr)) return GetLastError();
      data += written;
      size -= written;
    }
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

// Ctrl+C, Ctrl+Break or a closed console window removes the temporary files
// before the process ends (the handler runs on a thread of its own).
constexpr size_t kOpenFiles = 4;  // output files open at once
wchar_t cleanupPaths[kOpenFiles][32768];
volatile LONG cleanupArmed[kOpenFiles];
bool cleanupTaken[kOpenFiles];  // by this thread alone
size_t cleanupsTaken = 0;

BOOL WINAPI RemoveTemporaries(DWORD) {
  for (size_t i = 0; i < kOpenFiles; ++i)
    if (InterlockedCompareExchange(&cleanupArmed[i], 0, 1) == 1) DeleteFileW(cleanupPaths[i]);
  return FALSE;  // the usual handling ends the process
}

// The place the handler knows the temporary by, if one is free and the name fits.
std::optional<size_t> ArmCleanup(const std::wstring& temporary) {
  if (temporary.size() >= std::size(cleanupPaths[0])) return std::nullopt;
  for (size_t i = 0; i < kOpenFiles; ++i) {
    if (cleanupTaken[i]) continue;
    cleanupTaken[i] = true;
    temporary.copy(cleanupPaths[i], temporary.size());
    cleanupPaths[i][temporary.size()] = 0;
    InterlockedExchange(&cleanupArmed[i], 1);
    if (cleanupsTaken++ == 0) SetConsoleCtrlHandler(RemoveTemporaries, TRUE);
    return i;
  }
  return std::nullopt;
}

// Whether the temporary still has its name: once disarmed here, the handler no longer touches it.
bool DisarmCleanup(size_t slot) {
  const bool stillNamed = InterlockedCompareExchange(&cleanupArmed[slot], 0, 1) == 1;
  cleanupTaken[slot] = false;
  if (--cleanupsTaken == 0) SetConsoleCtrlHandler(RemoveTemporaries, FALSE);
  return stillNamed;
}

}  // namespace

struct OutputFile::State {
  std::wstring target, temporary;
  IfExists ifExists = IfExists::kReplace;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::optional<size_t> cleanup;
  std::optional<WriteFailure> failed;

  // Closes the file; the temporary goes, unless `moved` (it has its final name).
  DWORD Close(bool moved) {
    DWORD error = ERROR_SUCCESS;
    if (file != INVALID_HANDLE_VALUE && !CloseHandle(file)) error = GetLastError();
    file = INVALID_HANDLE_VALUE;
    const bool stillNamed = cleanup ? DisarmCleanup(*cleanup) : !temporary.empty();
    cleanup.reset();
    if (!moved && stillNamed) DeleteFileW(temporary.c_str());
    temporary.clear();
    return error;
  }
  ~State() { Close(false); }
};

OutputFile::OutputFile(std::unique_ptr<State> state_) : state(std::move(state_)) {}
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;
OutputFile::~OutputFile() = default;

std::variant<OutputFile, WriteFailure> OutputFile::Create(const std::string& path, IfExists ifExists) {
  if (path.empty()) return Failure(WriteFailure::Kind::kEmptyPath);
  auto state = std::make_unique<State>();
  const std::wstring& target = state->target = WidePath(path);
  state->ifExists = ifExists;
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
  for (int attempt = 0; attempt < 16 && state->file == INVALID_HANDLE_VALUE; ++attempt) {
    const std::wstring temporary = folder + TemporaryName();
    // Shared for deletion: the console handler removes it, and MoveFileEx names it, while it is open.
    state->file = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (state->file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return Reason(GetLastError());
    if (state->file != INVALID_HANDLE_VALUE) state->temporary = temporary;
  }
  if (state->file == INVALID_HANDLE_VALUE) return Reason(ERROR_FILE_EXISTS);
  state->cleanup = ArmCleanup(state->temporary);
  return OutputFile(std::move(state));
}

bool OutputFile::Streams() const { return false; }  // no path names an open stream here

std::optional<WriteFailure> OutputFile::Write(std::span<const OutputPiece> pieces) {
  State& s = *state;
  if (s.failed) return s.failed;
  const DWORD error = s.file == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : WriteAll(s.file, pieces);
  if (error != ERROR_SUCCESS) s.failed = Reason(error);
  return s.failed;
}

std::optional<WriteFailure> OutputFile::Commit() {
  State& s = *state;
  if (s.failed) return s.failed;
  DWORD error = s.file == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
  if (error == ERROR_SUCCESS && !FlushFileBuffers(s.file)) error = GetLastError();
  // Kept open until it has its name: an open file is no leftover to a later run.
  const DWORD replace = s.ifExists == IfExists::kReplace ? MOVEFILE_REPLACE_EXISTING : 0;
  if (error == ERROR_SUCCESS && !MoveFileExW(s.temporary.c_str(), s.target.c_str(), replace | MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  const bool moved = error == ERROR_SUCCESS;
  const DWORD closing = s.Close(moved);
  if (error == ERROR_SUCCESS) error = closing;
  if (error != ERROR_SUCCESS) s.failed = Reason(error);
  return s.failed;
}
