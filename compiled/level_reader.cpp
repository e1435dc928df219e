/*
 * Parses a compiled level back into its texts and blocks, keeping what can be read when the rest
 * is damaged. NoLevelStart refuses files that are too short or lack the magic; after that, a fault
 * is recorded as damage with its offset and parsing stops there. ReadCompiledLevel reads the stamp
 * and checksums, hands the texts to ReadLevelTexts, then walks the blocks from where the texts
 * ended. The block iterator later decodes the same bytes without checking them again, relying on
 * the bounds found in that walk.
 */
#include "compiled/level_reader.h"

#include <string_view>

#include "compiled/level_checksum.h"
#include "text/unicode.h"

namespace {

constexpr std::string_view kMagic = "TessarovindalLVBFile";

// The top byte is widened to unsigned before the shift, since shifting it as an int could reach
// the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// A cursor over the file that stops at `limit`, which may lie before the end of the span so that
// the checksum is not taken for data. U32, U16, U8 and Skip do not check bounds: callers ask Has
// or AtEnd first.
class Reader {
 public:
  Reader(std::span<const uint8_t> file, size_t from, size_t limit) : bytes(file), end(limit), at(from) {}

  size_t Offset() const { return at; }
  bool AtEnd() const { return at >= end; }
  // Testing at <= end first keeps the unsigned subtraction from wrapping round.
  bool Has(size_t n) const { return at <= end && end - at >= n; }

  uint32_t U32() {
    const uint32_t v = Le32(bytes.data() + at);
    at += 4;
    return v;
  }
  uint16_t U16() {
    const auto v = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    return v;
  }
  uint8_t U8() { return bytes[at++]; }
  void Skip(size_t n) { at += n; }

  // A count of UTF-16 units, then 1 to 3 bytes each; false if it runs past
  // the end or a unit is not written as a compiler writes it.
  bool Text(std::u16string& out) {
    if (!Has(2)) return false;
    const uint16_t units = U16();
    out.clear();
    for (uint16_t k = 0; k < units; ++k) {
      if (!Has(1)) return false;
      const uint8_t lead = bytes[at];
      // Zero marks a byte that cannot start a unit: a continuation byte (0x80 to 0xBF) or 0xF0 and
      // above. Four-byte forms are not accepted, as each UTF-16 unit is encoded by itself.
      const size_t n = lead < 0x80 ? 1 : lead >= 0xC0 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : 0;
      if (n == 0 || !Has(n)) return false;
      // The lead byte gives its low bits and each further byte six more: E4 BD A0 gives 4, then
      // 0x13D, then 0x4F60. Three bytes carry at most 16 bits, so the result fits a char16_t.
      uint32_t u = n == 1 ? lead : n == 2 ? lead & 0x1F : lead & 0x0F;
      for (size_t i = 1; i < n; ++i) {
        if ((bytes[at + i] & 0xC0) != 0x80) return false;
        u = u << 6 | (bytes[at + i] & 0x3F);
      }
      // Only the shortest form is what a compiler writes.
      if ((n == 2 && u < 0x80) || (n == 3 && u < 0x800)) return false;
      out.push_back(static_cast<char16_t>(u));
      at += n;
    }
    return true;
  }

 private:
  std::span<const uint8_t> bytes;
  size_t end;
  size_t at;
};

}  // namespace

CompiledBlock BlockIterator::operator*() const {
  // The bytes are a view into the level's file, not a copy, and are valid only as long as that
  // storage.
  return {static_cast<BlockId>(Le32(at)), std::span<const uint8_t>(at + 8, Le32(at + 4))};
}

BlockIterator& BlockIterator::operator++() {
  at += 8 + static_cast<size_t>(Le32(at + 4));
  return *this;
}

std::optional<CompiledBlock> CompiledLevel::Block(BlockId id) const {
  // A linear search in file order; if an id occurs twice, the first one is returned.
  for (const CompiledBlock b : Blocks())
    if (b.id == id) return b;
  return std::nullopt;
}

std::optional<LevelReadError> NoLevelStart(std::span<const uint8_t> file, size_t fileSize) {
  // The whole file's size is passed separately, so `file` may be just its beginning or lack the 4
  // checksum bytes.
  if (fileSize < kSmallestLevel || file.size() < kSmallestLevel - 4)
    return LevelReadError{u"文件太短，不是编译后的关卡文件", fileSize};
  if (file[4] != kMagic.size() || file[5] != 0 ||
      std::string_view(reinterpret_cast<const char*>(file.data()) + 6, kMagic.size()) != kMagic)
    return LevelReadError{u"文件开头不是 TessarovindalLVBFile，不是编译后的关卡文件", 4};
  return std::nullopt;
}

LevelTexts ReadLevelTexts(std::span<const uint8_t> payload, size_t& end) {
  LevelTexts level;
  Reader r(payload, 6 + kMagic.size(), payload.size());
  const auto stop = [&](std::u16string message, size_t offset) {
    level.damage = LevelDamage{std::move(message), offset};
  };
  // In file order, which the loop depends on: the zero byte is looked for just before the
  // description.
  const std::pair<std::u16string*, std::u16string_view> texts[] = {{&level.levelName, u"关卡名"},
                                                                   {&level.version, u"版本号"},
                                                                   {&level.description, u"关卡简介"},
                                                                   {&level.author, u"作者名"}};
  for (const auto& [text, name] : texts) {
    // The offset is saved before U8 moves on, so the damage points at the byte itself. AtEnd is
    // tested first because U8 does not check.
    if (const size_t zero = r.Offset(); text == &level.description && (r.AtEnd() || r.U8() != 0)) {
      stop(u"版本号之后缺少零字节", zero);
      break;
    }
    const size_t start = r.Offset();
    if (!r.Text(*text)) {
      // Text may have filled in some units before failing; a half-read text is not kept.
      text->clear();
      stop(std::u16string(name) + u"没有写完整（被截断或字符编码有误）", start);
      break;
    }
    ++level.textsRead;
  }
  end = r.Offset();
  return level;
}

std::variant<CompiledLevel, LevelReadError> ReadCompiledLevel(std::vector<uint8_t> file) {
  if (auto refusal = NoLevelStart(file, file.size())) return *std::move(refusal);

  CompiledLevel level;
  const size_t payloadEnd = file.size() - 4;
  level.timeStamp = Le32(file.data());
  level.storedChecksum = Le32(file.data() + payloadEnd);
  // Covers everything before the stored checksum, seeded with the time stamp as when writing. A
  // mismatch does not stop the reading; both values are kept for the caller.
  level.computedChecksum = LevelChecksum(level.timeStamp, file.data(), static_cast<int64_t>(payloadEnd));

  size_t textsEnd = 0;
  static_cast<LevelTexts&>(level) = ReadLevelTexts(std::span<const uint8_t>(file).first(payloadEnd), textsEnd);
  Reader r(file, textsEnd, payloadEnd);
  const auto stop = [&](std::u16string message, size_t offset) {
    level.damage = LevelDamage{std::move(message), offset};
  };

  // Equal bounds mean no blocks, which is how it stays when the texts are damaged and the loop is
  // skipped.
  level.blocksBegin = level.blocksEnd = r.Offset();
  while (!level.damage && !r.AtEnd()) {
    const size_t start = r.Offset();
    if (!r.Has(8)) {
      stop(u"数据块的头部在文件结尾前没有写完", start);
      break;
    }
    const auto id = static_cast<BlockId>(r.U32());
    const auto size = static_cast<int32_t>(r.U32());
    // The sign is tested before the cast, which would turn a negative size into a huge one.
    if (size < 0 || !r.Has(static_cast<size_t>(size))) {
      stop(u"数据块 " + DecimalText(id) + u" 的大小 " + DecimalText(size) + u" 超出了文件", start);
      break;
    }
    r.Skip(static_cast<size_t>(size));
    // Moves only past a complete block, so iteration up to here never meets the damaged one.
    level.blocksEnd = r.Offset();
    ++level.blockCount;
  }
  // Moved last, because the reader and the checks above work on `file`.
  level.file = std::move(file);
  return level;
}
