// Runs a program with piped standard input, for end-to-end tests.
#pragma once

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
