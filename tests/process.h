// Runs a program with piped standard input, for end-to-end tests.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct ProcessResult {
  int exitCode = -1;   // -1 if it did not exit normally
  std::string output;  // standard output
  std::string error;   // standard error
};

// Runs `argv` (its program looked up on the PATH) in `folder` with `env` added to the environment, writes `input`
// and closes standard input.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input, const std::string& folder,
                         const std::vector<std::string>& env = {});

// The same with the input sent in stages, as a client that waits for answers:
// stage i + 1 is written once `ready(output so far, i)` holds, or after
// `patience` without it; standard input is closed after the last.
ProcessResult RunProcessInStages(const std::vector<std::string>& argv, const std::vector<std::string>& stages,
                                 const std::function<bool(const std::string& output, size_t stage)>& ready,
                                 const std::vector<std::string>& env = {},
                                 std::chrono::milliseconds patience = std::chrono::seconds(30));
