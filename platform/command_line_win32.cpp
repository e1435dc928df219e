#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>

#include "text/cp936.h"
#include "text/path_text.h"
#include "text/unicode.h"
#include "platform/command_line.h"

namespace {

bool textIsGbk = false;  // how the tool's text for people is encoded (TerminalShowsGbk)

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// How many bytes at the end are a character the next write completes.
size_t CutCharacterAtEnd(std::string_view bytes) {
  if (textIsGbk) {
    size_t i = 0;
    while (i < bytes.size()) i += static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : 2;
    return i - bytes.size();
  }
  for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// A console is given the characters themselves (UTF-16), whatever its code
// page: every character of a path shows, none as '?'.
bool WriteConsoleText(HANDLE handle, std::string& pending, std::string_view bytes) {
  pending += bytes;
  const size_t cut = CutCharacterAtEnd(pending);
  const std::string_view whole = std::string_view(pending).substr(0, pending.size() - cut);
  const std::u16string units = textIsGbk ? AnsiToWide(whole) : DecodeUtf8Lenient(whole);
  pending.erase(0, whole.size());
  for (size_t at = 0; at < units.size();) {
    size_t n = std::min<size_t>(units.size() - at, 8192);
    // A surrogate pair stays together.
    if (at + n < units.size() && units[at + n - 1] >= 0xD800 && units[at + n - 1] < 0xDC00) --n;
    DWORD written = 0;
    if (!WriteConsoleW(handle, units.data() + at, static_cast<DWORD>(n), &written, nullptr) || written == 0)
      return false;
    at += written;
  }
  return true;
}

bool WriteHandle(DWORD which, std::string_view bytes) {
  const HANDLE handle = GetStdHandle(which);
  if (IsConsole(handle)) {
    static std::string pendingOut, pendingErr;
    return WriteConsoleText(handle, which == STD_OUTPUT_HANDLE ? pendingOut : pendingErr, bytes);
  }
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

bool TerminalShowsGbk() {
  // A console is written in UTF-16 (WriteConsoleText), so its text is held as
  // UTF-8; what goes to a file under a Chinese console stays GBK, as Notepad of
  // old reads it.
  textIsGbk = !IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) && GetConsoleOutputCP() == 936;
  return textIsGbk;
}

std::u16string ArgumentText(std::string_view argument) { return PathToWide(argument); }

bool SystemLanguageIsEnglish() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ENGLISH; }

bool ConsoleClosesWithProgram() {
  // Only a window someone reads and types in: an editor's language server has pipes.
  DWORD mode = 0, processes[2];
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) && GetConsoleProcessList(processes, 2) == 1;
}

std::optional<std::string> EnvironmentVariable(const char* name) {
  char value[4096];
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  if (n == 0 || n >= sizeof value) return std::nullopt;
  return std::string(value, n);
}

bool WriteOut(std::string_view bytes) { return WriteHandle(STD_OUTPUT_HANDLE, bytes); }
bool WriteErr(std::string_view bytes) { return WriteHandle(STD_ERROR_HANDLE, bytes); }
