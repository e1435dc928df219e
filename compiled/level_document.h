// The compiled level in memory: four texts and the registered blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output_file.h"

using BlockId = int32_t;

// The version text every compiled level carries.
inline constexpr std::u16string_view kVersion = u"0.16j";

struct BlockRef {
  int32_t size;
  const uint8_t* data;  // not owned
};

// The text that follows the time stamp (and its 16-bit length) in every compiled level.
inline constexpr std::string_view kLevelMagic = "TessarovindalLVBFile";
// Whether a file begins as a compiled level does, whatever follows.
bool StartsAsCompiledLevel(std::string_view file);

// Seconds since 1970-01-01 UTC; a seam so tests can fix the time stamp.
using Clock = std::function<int64_t()>;
int64_t SystemClock();

class LevelDocument {
 public:
  LevelDocument(std::u16string levelName, std::u16string description, std::u16string version, std::u16string author);

  // The first registration of an id stays; a later one is dropped.
  void AddBlock(BlockId id, int32_t size, const uint8_t* data);

  // Size of the compiled file, computed without building it.
  int64_t CompiledSize() const;
  bool FitsInCompiledFile() const;

  // The whole compiled file for a given time stamp: its pieces joined (compiled/level_pieces.h).
  std::vector<uint8_t> Serialize(uint32_t timeStamp) const;

  const std::u16string& LevelName() const { return levelName; }
  const std::u16string& Description() const { return description; }
  const std::u16string& Version() const { return version; }
  const std::u16string& Author() const { return author; }
  const std::map<BlockId, BlockRef>& Blocks() const { return blocks; }

 private:
  std::u16string levelName;
  std::u16string description;
  std::u16string version;
  std::u16string author;
  std::map<BlockId, BlockRef> blocks;
};

// Why no compiled file was written.
struct CompileFailure {
  enum class Kind { kTooLarge, kCannotWrite } kind;
  std::optional<WriteFailure> write;  // for kCannotWrite
};

// The whole compiled file, stamped with the clock's time; nullopt when the
// level is too large for the format.
std::optional<std::vector<uint8_t>> CompiledFile(const LevelDocument& document, const Clock& clock = SystemClock);

// Writes the file from its pieces to `outputPath` (bytes as typed); an existing
// file is replaced only once the new one is complete. A level too large for
// the format is refused before anything is written.
std::optional<CompileFailure> Compile(const LevelDocument& document, const std::string& outputPath,
                                      const Clock& clock = SystemClock);
