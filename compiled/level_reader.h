// Reading a compiled level file back: the inverse of Compile.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "compiled/level_document.h"

struct CompiledBlock {
  BlockId id;
  std::vector<uint8_t> bytes;
};

struct CompiledLevel {
  uint32_t timeStamp = 0;
  uint32_t storedChecksum = 0;
  uint32_t computedChecksum = 0;
  std::u16string levelName, version, description, author;
  std::vector<CompiledBlock> blocks;  // in file order

  bool ChecksumValid() const { return storedChecksum == computedChecksum; }
  const CompiledBlock* Block(BlockId id) const;
};

// Why a file is no compiled level, as a reader of it would say it.
struct LevelReadError {
  std::u16string message;
  size_t offset;  // where the reading stopped
};

std::variant<CompiledLevel, LevelReadError> ReadCompiledLevel(const std::vector<uint8_t>& file);
