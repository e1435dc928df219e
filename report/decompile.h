// Writing a description that compiles back to a given compiled level.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "compiled/level_reader.h"

// How a level that no description gives exactly is written.
enum class Recovery {
  kExact,           // refused, with what stands in the way
  kAsFarAsItReads,  // what reads is written, the rest as the defaults, each loss in a recovery note
};

struct WrittenDescription {
  std::string bytes;  // GBK, or UTF-8 with a mark when a text holds what GBK lacks
  bool utf8 = false;
  size_t notes = 0;  // recovery notes written
};

// The description, or why the level cannot be described exactly (a message).
// Recovering, there is always a description, and it compiles.
std::variant<WrittenDescription, std::u16string> WriteDescription(const CompiledLevel& level,
                                                                  Recovery recovery = Recovery::kExact);
