/*
 * Runs a command in a detached tmux session of 160 by 40 cells, so that a test can type into it
 * and read its screen. Each object has a tmux server on its own socket, named by process id and a
 * counter, so the destructor's kill-server ends no other. Typing does not wait for the program to
 * react; Shows polls the screen for that.
 */
#include "terminal.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "process.h"

bool Terminal::Available() { return RunProcess({"sh", "-c", "command -v tmux"}, "", "").exitCode == 0; }

Terminal::Terminal(const std::string& folder, const std::string& command) {
  static std::atomic<int> count{0};
  socket = "diy2lvb-test-" + std::to_string(getpid()) + "-" + std::to_string(count++);
  Tmux({"-f", "/dev/null", "new-session", "-d", "-x", "160", "-y", "40", "-c", folder, command});
}

Terminal::~Terminal() { Tmux({"kill-server"}); }

void Terminal::Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "0"};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void Terminal::Paste(const std::string& text) {
  Tmux({"set-buffer", "--", text});
  Tmux({"paste-buffer", "-t", "0"});
}

std::string Terminal::Screen() { return Tmux({"capture-pane", "-p", "-t", "0"}); }

bool Terminal::Shows(const std::string& text, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The screen is read at least once, even when `seconds` is 0.
  do {
    if (Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

std::string Terminal::Tmux(std::vector<std::string> args) {
  args.insert(args.begin(), {"tmux", "-L", socket});
  return RunProcess(args, "", "", {"LC_ALL=C.UTF-8"}).output;
}
