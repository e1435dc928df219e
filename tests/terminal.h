// A real terminal for end-to-end tests: a tmux server of its own, one window.
#pragma once

#include <string>
#include <vector>

class Terminal {
 public:
  static bool Available();
  // Runs `command` under sh in `folder`.
  Terminal(const std::string& folder, const std::string& command);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // As tmux send-keys takes them: key names, or "-l" and literal text.
  void Keys(const std::vector<std::string>& keys);
  // Text arriving at once, as a paste does.
  void Paste(const std::string& text);
  std::string Screen();
  // Whether `text` shows within `seconds`.
  bool Shows(const std::string& text, double seconds = 60);

 private:
  std::string Tmux(std::vector<std::string> args);
  std::string socket;
};
