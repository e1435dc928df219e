#include "compiled/level_reader.h"

#include <string_view>

#include "compiled/level_checksum.h"
#include "text/unicode.h"

namespace {

constexpr std::string_view kMagic = "TessarovindalLVBFile";

class Reader {
 public:
  Reader(const std::vector<uint8_t>& file, size_t limit) : bytes(file), end(limit) {}

  size_t Offset() const { return at; }
  bool AtEnd() const { return at >= end; }
  bool Has(size_t n) const { return end - at >= n && at <= end; }

  uint32_t U32() {
    const uint32_t v = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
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
      const size_t n = lead < 0x80 ? 1 : lead >= 0xC0 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : 0;
      if (n == 0 || !Has(n)) return false;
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
  const std::vector<uint8_t>& bytes;
  size_t end;
  size_t at = 0;
};

}  // namespace

const CompiledBlock* CompiledLevel::Block(BlockId id) const {
  for (const CompiledBlock& b : blocks)
    if (b.id == id) return &b;
  return nullptr;
}

std::variant<CompiledLevel, LevelReadError> ReadCompiledLevel(const std::vector<uint8_t>& file) {
  const auto fail = [](std::u16string message, size_t offset) { return LevelReadError{std::move(message), offset}; };
  if (file.size() < 4 + 2 + kMagic.size() + 4)
    return fail(u"文件太短，不是编译后的关卡文件", file.size());
  CompiledLevel level;
  const size_t payloadEnd = file.size() - 4;
  Reader r(file, payloadEnd);
  level.timeStamp = r.U32();
  if (r.U16() != kMagic.size() || std::string_view(reinterpret_cast<const char*>(file.data()) + 6, kMagic.size()) != kMagic)
    return fail(u"文件开头不是 TessarovindalLVBFile，不是编译后的关卡文件", 4);
  Reader texts(file, payloadEnd);
  texts.Skip(6 + kMagic.size());
  if (!texts.Text(level.levelName)) return fail(u"关卡名没有写完整（被截断或字符编码有误）", texts.Offset());
  if (!texts.Text(level.version)) return fail(u"版本号没有写完整（被截断或字符编码有误）", texts.Offset());
  if (texts.AtEnd() || texts.U8() != 0) return fail(u"版本号之后缺少零字节", texts.Offset());
  if (!texts.Text(level.description)) return fail(u"关卡简介没有写完整（被截断或字符编码有误）", texts.Offset());
  if (!texts.Text(level.author)) return fail(u"作者名没有写完整（被截断或字符编码有误）", texts.Offset());
  while (!texts.AtEnd()) {
    const size_t start = texts.Offset();
    if (!texts.Has(8)) return fail(u"数据块的头部在文件结尾前没有写完", start);
    const auto id = static_cast<BlockId>(texts.U32());
    const auto size = static_cast<int32_t>(texts.U32());
    if (size < 0 || !texts.Has(static_cast<size_t>(size)))
      return fail(u"数据块 " + DecimalText(id) + u" 的大小 " + DecimalText(size) + u" 超出了文件", start);
    CompiledBlock block{id, std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(texts.Offset()),
                                                 file.begin() + static_cast<std::ptrdiff_t>(texts.Offset()) + size)};
    texts.Skip(static_cast<size_t>(size));
    level.blocks.push_back(std::move(block));
  }
  Reader tail(file, file.size());
  tail.Skip(payloadEnd);
  level.storedChecksum = tail.U32();
  level.computedChecksum = LevelChecksum(level.timeStamp, file.data(), static_cast<int64_t>(payloadEnd));
  return level;
}
