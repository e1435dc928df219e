/*
 * Opens a path just long enough to ask for its volume and file index, or asks the same of a
 * standard handle. Both go through one helper, which tries a second query when the first fails.
 * SameFile then compares two identities.
 */
#include <windows.h>

#include <cstring>

#include "platform/file_identity.h"
#include "platform/wide_path.h"

namespace {

std::optional<FileIdentity> Identity(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  // The index comes in two 32-bit halves: high 1 and low 2 give 0x100000002.
  if (GetFileInformationByHandle(file, &info))
    return FileIdentity{info.dwVolumeSerialNumber,
                        static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  // Wine answers only this for an inherited standard stream, with the volume left 0.
  FILE_ID_INFO id{};
  if (!GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) return std::nullopt;
  uint64_t low = 0, high = 0;
  std::memcpy(&low, id.FileId.Identifier, 8);
  std::memcpy(&high, id.FileId.Identifier + 8, 8);
  // The 128-bit id is folded into 64 bits; with a high half of 0 the low half comes through
  // unchanged.
  return FileIdentity{id.VolumeSerialNumber, low ^ high};
}

}  // namespace

std::optional<FileIdentity> IdentityOfFile(const std::string& path) {
  // No access asked for: a file open elsewhere, or one the user may not read, still answers.
  const HANDLE file = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // Backup semantics let a folder be opened too, so a failure here does not mean the path is a
  // folder.
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto identity = Identity(file);
  CloseHandle(file);
  return identity;
}

std::optional<FileIdentity> IdentityOfStream(StandardStream stream) {
  const HANDLE handle = GetStdHandle(stream == StandardStream::kInput ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;
  // Not closed after use, unlike the handle opened for a path: the process goes on using this one.
  return Identity(handle);
}

bool SameFile(const std::string& a, const std::string& b) {
  const auto x = IdentityOfFile(a);
  return x && x == IdentityOfFile(b);
}
