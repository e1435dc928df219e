/*
 * Answers from the C library and plain system calls. The locale's codeset alone decides between
 * GBK and UTF-8, and whole writes are pushed out in a loop.
 */
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>

#include "platform/command_line.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

bool WriteFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A pipe or terminal may take fewer bytes than offered; the rest goes round again.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool TerminalShowsGbk() {
  const char* previous = std::setlocale(LC_ALL, "");
  std::string codeset = previous ? nl_langinfo(CODESET) : "";
  // The user's locale is wanted only for this question; left set, it would change how the C
  // library handles characters and numbers.
  std::setlocale(LC_ALL, "C");
  for (char& c : codeset) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return codeset == "GBK" || codeset == "GB2312" || codeset == "GB18030" || codeset == "CP936";
}

std::u16string ArgumentText(std::string_view argument) {
  // Asked once, as TerminalShowsGbk switches the locale of the whole process.
  static const bool gbk = TerminalShowsGbk();
  return gbk ? AnsiToWide(argument) : DecodeUtf8Lenient(argument);
}

bool SystemLanguageIsEnglish() { return false; }

bool ConsoleClosesWithProgram() { return false; }

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

bool WriteOut(std::string_view bytes) { return WriteFd(STDOUT_FILENO, bytes); }
bool WriteErr(std::string_view bytes) { return WriteFd(STDERR_FILENO, bytes); }
