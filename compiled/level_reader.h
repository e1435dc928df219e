// Reading a compiled level file back: the inverse of Compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "compiled/level_document.h"

struct CompiledBlock {
  BlockId id;
  std::span<const uint8_t> bytes;  // inside the level's file bytes
};

// Why a file is no compiled level at all, as a reader of it would say it.
struct LevelReadError {
  std::u16string message;
  size_t offset;  // where the reading stopped
};

// Where the reading of a file stopped before its end, and why.
struct LevelDamage {
  std::u16string message;
  size_t offset;
};

// The blocks of a level walked in file order straight from its bytes, so
// that a file of many tiny blocks costs no memory beyond the file itself.
class BlockIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = CompiledBlock;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = CompiledBlock;

  BlockIterator() = default;
  explicit BlockIterator(const uint8_t* at_) : at(at_) {}
  CompiledBlock operator*() const;
  BlockIterator& operator++();
  BlockIterator operator++(int) {
    BlockIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const BlockIterator& other) const { return at == other.at; }

 private:
  const uint8_t* at = nullptr;
};

struct BlockRange {
  BlockIterator first, last;
  BlockIterator begin() const { return first; }
  BlockIterator end() const { return last; }
};

// The four texts after the magic, as far as they could be read.
struct LevelTexts {
  std::u16string levelName, version, description, author;
  int textsRead = 0;  // how many of them were read whole, in file order: name, version, description, author
  std::optional<LevelDamage> damage;  // set when the file is cut short or malformed
};

// What a compiled level file holds, as far as it could be read.
class CompiledLevel : public LevelTexts {
 public:
  uint32_t timeStamp = 0;
  uint32_t storedChecksum = 0;    // the last four bytes of the file
  uint32_t computedChecksum = 0;  // over every byte before them

  bool ChecksumValid() const { return storedChecksum == computedChecksum; }
  // Nothing is wrong with the file: it was read to its end and its checksum fits.
  bool Intact() const { return !damage && ChecksumValid(); }

  // The blocks read whole, in file order.
  BlockRange Blocks() const {
    return {BlockIterator(file.data() + blocksBegin), BlockIterator(file.data() + blocksEnd)};
  }
  size_t BlockCount() const { return blockCount; }
  // The first block with this id.
  std::optional<CompiledBlock> Block(BlockId id) const;

 private:
  friend std::variant<CompiledLevel, LevelReadError> ReadCompiledLevel(std::vector<uint8_t> file);
  std::vector<uint8_t> file;
  size_t blocksBegin = 0, blocksEnd = 0, blockCount = 0;
};

// The smallest file that may be a level: stamp, magic, checksum.
inline constexpr size_t kSmallestLevel = 4 + 2 + 20 + 4;
// The most the texts take: four of 65535 units of three bytes, their counts and the zero byte.
inline constexpr size_t kLargestLevelTexts = 4 * (2 + 3 * 65535) + 1;
// Why `file` (at least its first kSmallestLevel - 4 bytes) is no level, or nothing.
std::optional<LevelReadError> NoLevelStart(std::span<const uint8_t> file, size_t fileSize);
// The texts that follow the magic in `payload` (the file up to its checksum,
// or the start of it); `end` is set to where the blocks begin.
LevelTexts ReadLevelTexts(std::span<const uint8_t> payload, size_t& end);

// A file that starts as a compiled level is read as far as it goes: what
// follows a cut or a malformed part is reported in `damage`. Only a file too
// short for the magic, or with another one, is no level.
std::variant<CompiledLevel, LevelReadError> ReadCompiledLevel(std::vector<uint8_t> file);
