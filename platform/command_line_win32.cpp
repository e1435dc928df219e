#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

#include "text/cp936.h"
#include "text/path_text.h"
#include "text/unicode.h"
#include "platform/command_line.h"

namespace {

bool WriteHandle(DWORD which, std::string_view bytes) {
  const HANDLE handle = GetStdHandle(which);
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int, char**) {
  // The wide command line, so that any file name arrives, on any Windows.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i) {
    std::u16string units;
    for (const wchar_t* p = wide[i]; *p; ++p) units.push_back(static_cast<char16_t>(*p));
    args.push_back(PathFromWide(units));
  }
  if (wide) LocalFree(wide);
  return args;
}

namespace {

UINT codePageBefore = 0;

void PutCodePageBack() { SetConsoleOutputCP(codePageBefore); }

BOOL WINAPI PutCodePageBackOnBreak(DWORD) {
  PutCodePageBack();
  return FALSE;  // and end as Ctrl+C ends a program
}

}  // namespace

bool TerminalShowsGbk() {
  const UINT codePage = GetConsoleOutputCP();
  if (codePage == 936) return true;
  // Any other console is switched to UTF-8, which shows the Chinese too, and is put back at exit.
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) && codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    codePageBefore = codePage;
    std::atexit(PutCodePageBack);
    SetConsoleCtrlHandler(PutCodePageBackOnBreak, TRUE);
  }
  return false;
}

std::u16string ArgumentText(std::string_view argument) { return PathToWide(argument); }

bool SystemLanguageIsEnglish() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ENGLISH; }

std::optional<std::string> EnvironmentVariable(const char* name) {
  char value[4096];
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  if (n == 0 || n >= sizeof value) return std::nullopt;
  return std::string(value, n);
}

bool WriteOut(std::string_view bytes) { return WriteHandle(STD_OUTPUT_HANDLE, bytes); }
bool WriteErr(std::string_view bytes) { return WriteHandle(STD_ERROR_HANDLE, bytes); }
