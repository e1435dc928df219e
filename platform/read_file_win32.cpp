#include <windows.h>

#include <algorithm>
#include <iterator>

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

// What tells one state of a file from another: a write changes the size or
// the time, a replacement the identity.
struct Snapshot {
  DWORD volume, indexHigh, indexLow, sizeHigh, sizeLow;
  FILETIME written;
};

std::optional<Snapshot> SnapshotOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return Snapshot{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
                  info.nFileSizeHigh,        info.nFileSizeLow,   info.ftLastWriteTime};
}

bool operator==(const Snapshot& a, const Snapshot& b) {
  return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow && a.sizeHigh == b.sizeHigh &&
         a.sizeLow == b.sizeLow && a.written.dwLowDateTime == b.written.dwLowDateTime &&
         a.written.dwHighDateTime == b.written.dwHighDateTime;
}

// The path's file as it is now, asking for no access (a file open elsewhere still answers).
std::optional<Snapshot> SnapshotOfPath(const std::wstring& wide) {
  const HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto snapshot = SnapshotOf(file);
  CloseHandle(file);
  return snapshot;
}

// A sink asks for the file again at most this often; more is a sink's fault.
constexpr int kMostStartsAgain = 4;

// One read of the file into `sink`; `changed` says it was written or replaced meanwhile.
std::optional<ReadFailure> ReadOnce(const std::wstring& wide, ChunkSink& sink, bool& changed) {
  changed = false;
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
  const std::optional<Snapshot> before = SnapshotOf(file);
  if (GetFileType(file) != FILE_TYPE_DISK)
    refused = ReadFailure::kNotRegular;
  else if (!GetFileSizeEx(file, &size))
    refused = FailureOf(GetLastError());
  // Offsets into a description are 32-bit; no description is 4 GiB long.
  else if (static_cast<uint64_t>(size.QuadPart) > kLargestInput)
    refused = ReadFailure::kTooLarge;
  if (refused) {
    CloseHandle(file);
    return refused;
  }
  const auto total = static_cast<uint64_t>(size.QuadPart);
  sink.Begin(total);
  uint64_t filled = 0;
  bool atEnd = false;
  for (int startsAgain = 0;;) {
    const std::span<char> space = sink.Space();
    if (space.empty()) break;
    DWORD got = 0;
    if (!ReadFile(file, space.data(), space.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(space.size()), &got,
                  nullptr))
      refused = FailureOf(GetLastError());
    // It grew past what a description may hold since it was opened.
    else if ((filled += got) > kLargestInput)
      refused = ReadFailure::kTooLarge;
    if (refused) {
      CloseHandle(file);
      return refused;
    }
    if (got == 0) {
      atEnd = true;
      break;
    }
    if (!sink.Took(got)) {
      LARGE_INTEGER zero{};
      if (++startsAgain > kMostStartsAgain || !SetFilePointerEx(file, zero, nullptr, FILE_BEGIN)) {
        CloseHandle(file);
        return ReadFailure::kOther;
      }
      sink.Begin(total);
      filled = 0;
    }
  }
  const std::optional<Snapshot> after = SnapshotOf(file);
  CloseHandle(file);
  const std::optional<Snapshot> named = SnapshotOfPath(wide);
  changed = (atEnd && filled != total) || !before || !after || !named || !(*after == *before) || !(*named == *before);
  return std::nullopt;
}

}  // namespace

std::optional<ReadFailure> ReadRegularFileInChunks(const std::string& path, ChunkSink& sink) {
  if (path.empty()) return ReadFailure::kEmptyPath;
  const std::wstring wide = WidePath(path);
  // A writer is given a moment to finish before the file is read again.
  constexpr DWORD kPausesMs[] = {20, 200};
  for (size_t attempt = 0;; ++attempt) {
    bool changed = false;
    const std::optional<ReadFailure> failure = ReadOnce(wide, sink, changed);
    if (!changed) return failure;
    if (attempt == std::size(kPausesMs)) return ReadFailure::kChanged;
    Sleep(kPausesMs[attempt]);
  }
}

ReadResult ReadStandardInput() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FileBytes all(size_t{1} << 16);
  size_t filled = 0;
  for (;;) {
    if (filled == all.View().size()) {
      // Never more than a file may hold; an endless stream would otherwise fill the memory.
      if (filled > kLargestInput) return ReadFailure::kTooLarge;
      all.Resize(static_cast<size_t>(std::min<uint64_t>(uint64_t{filled} * 2, kLargestInput + 1)));
    }
    const size_t room = all.View().size() - filled;
    DWORD got = 0;
    if (!ReadFile(input, all.Data() + filled, room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room), &got,
                  nullptr)) {
      if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the writer is done
      return FailureOf(GetLastError());
    }
    if (got == 0) break;
    filled += got;
  }
  all.Truncate(filled);
  return all;
}
