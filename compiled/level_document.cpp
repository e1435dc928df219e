/*
 * Holds a level's texts and block references, works out how long its compiled form is, and turns
 * it into bytes or a file. Serialize, CompiledFile and Compile all go through LevelPieces, so one
 * document and time stamp give the same bytes in each. Block bytes are only pointed at, so they
 * must stay alive until the output has been made.
 */
#include "compiled/level_document.h"

#include <chrono>
#include <string_view>

#include "compiled/buffer.h"
#include "compiled/level_pieces.h"
#include "platform/output_file.h"

namespace {

constexpr std::string_view kMagic = kLevelMagic;

}  // namespace

bool StartsAsCompiledLevel(std::string_view file) {
  // The length test comes first, so the indexing and substr stay inside the file: 6 + 20 bytes are
  // needed. The magic's 16-bit length is compared as its low byte, then a zero high byte.
  return file.size() >= 6 + kMagic.size() && static_cast<uint8_t>(file[4]) == kMagic.size() && file[5] == 0 &&
         file.substr(6, kMagic.size()) == kMagic;
}

int64_t SystemClock() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

LevelDocument::LevelDocument(std::u16string levelName_, std::u16string description_, std::u16string version_,
                             std::u16string author_)
    : levelName(std::move(levelName_)),
      description(std::move(description_)),
      version(std::move(version_)),
      author(std::move(author_)) {}

void LevelDocument::AddBlock(BlockId id, int32_t size, const uint8_t* data) {
  // try_emplace leaves an existing entry untouched, which is what keeps the first registration.
  blocks.try_emplace(id, BlockRef{size, data});
}

int64_t LevelDocument::CompiledSize() const {
  // Time stamp, magic length, magic and the zero byte after the version make 27. With texts "L",
  // "0.16j", "D" and "A" (3 + 7 + 3 + 3) and the checksum's 4, a level without blocks takes 47.
  // This sum must follow the layout LevelPieces writes.
  int64_t size = 4 + 2 + static_cast<int64_t>(kMagic.size()) + 1;
  for (const std::u16string* text : {&levelName, &version, &description, &author}) size += 2 + Utf8StringLength(*text);
  for (const auto& [id, ref] : blocks) size += 8 + static_cast<int64_t>(ref.size > 0 ? ref.size : 0);
  return size + 4;
}

bool LevelDocument::FitsInCompiledFile() const {
  // Everything but the checksum goes through one Buffer.
  return CompiledSize() - 4 <= Buffer::kMaxBytes;
}

std::vector<uint8_t> LevelDocument::Serialize(uint32_t timeStamp) const {
  return LevelPieces(*this, timeStamp).Joined();
}

std::optional<std::vector<uint8_t>> CompiledFile(const LevelDocument& document, const Clock& clock) {
  const auto pieces = CompiledPieces(document, clock);
  if (!pieces) return std::nullopt;
  return pieces->Joined();
}

std::optional<CompileFailure> Compile(const LevelDocument& document, const std::string& outputPath,
                                      const Clock& clock) {
  const auto pieces = CompiledPieces(document, clock);
  // Size is the one reason CompiledPieces gives nothing, so the failure kind is certain here.
  if (!pieces) return CompileFailure{CompileFailure::Kind::kTooLarge, std::nullopt};
  if (auto error = WriteWholeFile(outputPath, pieces->Pieces())) {
    return CompileFailure{CompileFailure::Kind::kCannotWrite, std::move(error)};
  }
  return std::nullopt;
}
