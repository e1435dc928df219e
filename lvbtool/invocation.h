// One parsed command line as a command's handler sees it, and the handler's shape. Handlers
// include this, never the command table, which includes them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lvbtool/tool_io.h"

// One parsed command line, as a handler sees it.
class Invocation {
 public:
  bool Has(std::string_view longName) const { return options.find(longName) != options.end(); }
  // The option's value; nullopt when it was not given (or is a switch).
  std::optional<std::string> Value(std::string_view longName) const {
    const auto it = options.find(longName);
    if (it == options.end()) return std::nullopt;
    return it->second;
  }
  const std::vector<std::string>& Operands() const { return operands; }

  std::map<std::string, std::string, std::less<>> options;  // long name -> value ("" for a switch)
  std::vector<std::string> operands;
};

using CommandHandler = int (*)(const Invocation& call, ToolIo& io);
