// Writing a description that compiles back to a given compiled level.
#pragma once

#include <string>
#include <variant>

#include "compiled/level_reader.h"

struct WrittenDescription {
  std::string bytes;  // GBK, or UTF-8 with a mark when a text holds what GBK lacks
  bool utf8 = false;
};

// The description, or why the level cannot be described (a message).
std::variant<WrittenDescription, std::u16string> WriteDescription(const CompiledLevel& level);
