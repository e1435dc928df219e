// lvbtool: compile, dump, decompile and lint from the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiled/level_document.h"

struct ToolIo {
  bool gbkTerminal = false;               // text for people goes out as GBK, else UTF-8
  std::optional<std::string> sourceDateEpoch;  // the SOURCE_DATE_EPOCH variable, if set
  Clock clock = SystemClock;
  std::string out, err;                   // what goes to standard output and error
};

inline constexpr int kExitOk = 0, kExitFault = 1, kExitUsage = 2;

// Runs one command line (the arguments after the program's name).
int RunLvbtool(const std::vector<std::string>& args, ToolIo& io);
