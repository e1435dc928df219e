#include <windows.h>

#include <string>

#include "text/cp936.h"
#include "text/path_text.h"
#include "platform/console.h"

namespace {

// The tool's text and typed paths are GBK bytes inside; the console gets
// them unchanged where it shows GBK (code page 936) or is redirected, and as
// UTF-16 everywhere else, so the Chinese shows on any Windows.
class WindowsConsole final : public Console {
 public:
  WindowsConsole()
      : out(GetStdHandle(STD_OUTPUT_HANDLE)),
        in(GetStdHandle(STD_INPUT_HANDLE)),
        outIsConsole(IsConsole(out)),
        inIsConsole(IsConsole(in)),
        wideOutput(outIsConsole && GetConsoleOutputCP() != 936) {}

  void Write(std::string_view gbk) override {
    if (wideOutput) {
      const std::u16string units = AnsiToWide(gbk);
      DWORD written = 0;
      WriteConsoleW(out, units.data(), static_cast<DWORD>(units.size()), &written, nullptr);
      return;
    }
    while (!gbk.empty()) {
      DWORD written = 0;
      if (!WriteFile(out, gbk.data(), static_cast<DWORD>(gbk.size()), &written, nullptr) || written == 0) return;
      gbk.remove_prefix(written);
    }
  }

  // Typed text is held as a path is (see Fill); a console shows all of it.
  void WriteTyped(std::string_view bytes) override {
    if (!outIsConsole) {
      Write(bytes);
      return;
    }
    const std::u16string units = PathToWide(bytes);
    DWORD written = 0;
    WriteConsoleW(out, units.data(), static_cast<DWORD>(units.size()), &written, nullptr);
  }

  int ReadByte() override {
    if (next == pending.size()) {
      pending.clear();
      next = 0;
      if (!Fill()) return -1;
    }
    return static_cast<unsigned char>(pending[next++]);
  }

  // What is pending (the LF after the CR that ended the answer, text typed
  // ahead) is dropped, then one whole key is taken; the rest of a paste is
  // dropped with it, so none of it reaches the shell afterwards.
  void WaitForKey() override {
    if (!inIsConsole) {
      ReadByte();
      return;
    }
    pending.clear();
    next = 0;
    FlushConsoleInputBuffer(in);
    for (;;) {
      INPUT_RECORD record{};
      DWORD got = 0;
      if (!ReadConsoleInputW(in, &record, 1, &got)) return;
      if (got == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
          !IsModifier(record.Event.KeyEvent.wVirtualKeyCode))
        break;
    }
    // The rest of a paste follows within a tenth of a second.
    do FlushConsoleInputBuffer(in);
    while (WaitForSingleObject(in, 100) == WAIT_OBJECT_0);
  }

 private:
  // Shift, Ctrl, Alt and the lock keys alone are not the key the author is asked for.
  static bool IsModifier(WORD key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL || key == VK_NUMLOCK ||
           key == VK_SCROLL || key == VK_LWIN || key == VK_RWIN;
  }

  static bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
  }

  // Reads what is there: a line of the console as UTF-16, held as a path is
  // (so any path typed on any Windows reaches the file system), or the bytes
  // of redirected input as they are.
  bool Fill() {
    if (atEnd) return false;
    if (inIsConsole) {
      wchar_t units[1024];
      DWORD got = 0;
      if (!ReadConsoleW(in, units, 1024, &got, nullptr) || got == 0) {
        atEnd = true;
        return false;
      }
      for (DWORD i = 0; i < got; ++i) {
        if (units[i] == 0x1A && i == 0) {  // Ctrl+Z at the start of a line ends the input
          atEnd = true;
          return !pending.empty();
        }
        AppendPathUnit(pending, static_cast<char16_t>(units[i]));
      }
      return true;
    }
    char bytes[4096];
    DWORD got = 0;
    if (!ReadFile(in, bytes, sizeof bytes, &got, nullptr) || got == 0) {
      atEnd = true;
      return false;
    }
    pending.assign(bytes, got);
    return true;
  }

  const HANDLE out, in;
  const bool outIsConsole, inIsConsole, wideOutput;
  std::string pending;
  size_t next = 0;
  bool atEnd = false;
};

}  // namespace

std::unique_ptr<Console> OpenSystemConsole() { return std::make_unique<WindowsConsole>(); }
