#include <windows.h>

#include <optional>
#include <utility>

#include "platform/file_identity.h"
#include "platform/wide_path.h"

namespace {

std::optional<std::pair<DWORD, ULONGLONG>> Identity(const std::string& path) {
  // No access asked for: a file open elsewhere, or one the user may not read, still answers.
  const HANDLE file = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known) return std::nullopt;
  return std::pair{info.dwVolumeSerialNumber, static_cast<ULONGLONG>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  const auto x = Identity(a);
  return x && x == Identity(b);
}
