// The console the dialogue runs on: how text is shown and keys are read.
#pragma once

#include <memory>
#include <string_view>

class Console {
 public:
  virtual ~Console() = default;
  // The tool's own text, in GBK; shown in the console's encoding.
  virtual void Write(std::string_view gbk) = 0;
  // Text exactly as the user typed it (a path); shown unchanged.
  virtual void WriteTyped(std::string_view bytes) = 0;
  // The next byte of input, or -1 at its end.
  virtual int ReadByte() = 0;
  // Waits for one key press, after dropping what was typed before it; with
  // redirected input takes one byte, and end of input ends the wait.
  virtual void WaitForKey() = 0;
};

// The process's own console (standard input and output).
std::unique_ptr<Console> OpenSystemConsole();
