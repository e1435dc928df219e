#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "text/cp936.h"
#include "text/unicode.h"
#include "platform/command_line.h"
#include "platform/console.h"

namespace {

class PosixConsole final : public Console {
 public:
  PosixConsole() : gbkTerminal(TerminalShowsGbk()) {}

  void Write(std::string_view gbk) override {
    WriteTyped(gbkTerminal ? std::string(gbk) : EncodeUtf8(AnsiToWide(gbk)));
  }

  void WriteTyped(std::string_view bytes) override {
    (void)WriteOut(bytes);  // nobody listening is no reason to stop the run
  }

  int ReadByte() override {
    if (next == filled) {
      if (atEnd) return -1;
      ssize_t n;
      do n = read(STDIN_FILENO, buffer, sizeof buffer);
      while (n < 0 && errno == EINTR);
      if (n <= 0) {
        atEnd = true;
        return -1;
      }
      next = 0;
      filled = static_cast<size_t>(n);
    }
    return static_cast<unsigned char>(buffer[next++]);
  }

  // What is pending (the rest of the answer's line, text typed ahead) is
  // dropped, then one whole key is taken: an arrow's escape sequence or a
  // paste is swallowed with it, so none of it reaches the shell afterwards.
  void WaitForKey() override {
    termios saved{};
    const bool terminal = !atEnd && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (!terminal) {
      ReadByte();
      return;
    }
    next = filled;
    termios raw = saved;
    // Without ISIG, Ctrl+C is a key like any other and the terminal is always put back.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    char bytes[256];
    while (read(STDIN_FILENO, bytes, sizeof bytes) < 0 && errno == EINTR) {
    }
    // The rest of the key or of the paste follows within a tenth of a second.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    for (ssize_t n; (n = read(STDIN_FILENO, bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR);) {
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  }

 private:
  const bool gbkTerminal;
  char buffer[4096];
  size_t next = 0, filled = 0;
  bool atEnd = false;
};

}  // namespace

std::unique_ptr<Console> OpenSystemConsole() { return std::make_unique<PosixConsole>(); }
