#include <windows.h>
#include <shellapi.h>

#include "text/cp936.h"
#include "platform/command_line.h"

namespace {

void WriteHandle(DWORD which, std::string_view bytes) {
  const HANDLE handle = GetStdHandle(which);
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

std::vector<std::string> CommandLineArguments(int, char**) {
  // The wide command line, so that Chinese file names arrive on any Windows.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i) {
    std::u16string units;
    for (const wchar_t* p = wide[i]; *p; ++p) units.push_back(static_cast<char16_t>(*p));
    args.push_back(WideToAnsi(units));
  }
  if (wide) LocalFree(wide);
  return args;
}

bool TerminalShowsGbk() {
  if (GetConsoleOutputCP() == 936) return true;
  // Any other console is switched to UTF-8, which shows the Chinese too.
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) SetConsoleOutputCP(CP_UTF8);
  return false;
}

std::optional<std::string> EnvironmentVariable(const char* name) {
  char value[4096];
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  if (n == 0 || n >= sizeof value) return std::nullopt;
  return std::string(value, n);
}

void WriteOut(std::string_view bytes) { WriteHandle(STD_OUTPUT_HANDLE, bytes); }
void WriteErr(std::string_view bytes) { WriteHandle(STD_ERROR_HANDLE, bytes); }
