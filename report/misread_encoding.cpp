#include "report/misread_encoding.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "description/format_rules.h"
#include "text/unicode.h"

namespace {

// Whether the file read this way has a section the compiler reads.
bool HasKnownSection(const DescriptionFile& file) {
  bool known = false;
  file.ForEachEntry(
      [&](const DescriptionFile::SectionAt& at) { known = known || (at.index > 0 && FindSectionRule(at.name)); },
      [](const DescriptionFile::EntryAt&) {});
  return known;
}

// Where the first byte stands that begins no well-formed UTF-8 sequence.
std::optional<size_t> FirstNonUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    const size_t n = b < 0x80                 ? 1
                     : b >= 0xC2 && b <= 0xDF ? 2
                     : b >= 0xE0 && b <= 0xEF ? 3
                     : b >= 0xF0 && b <= 0xF4 ? 4
                                              : 0;
    if (n == 0 || i + n > bytes.size()) return i;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return i;
    const auto second = static_cast<uint8_t>(bytes[i + 1 < bytes.size() ? i + 1 : i]);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F) || (b == 0xF0 && second < 0x90) ||
        (b == 0xF4 && second > 0x8F))
      return i;
    i += n;
  }
  return std::nullopt;
}

// The 1-based line of a byte: CR, LF and CRLF each end a line.
uint32_t LineAt(std::string_view bytes, size_t at) {
  uint32_t line = 1;
  for (size_t i = 0; i < at; ++i)
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
  return line;
}

std::u16string Hex(std::string_view bytes) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (!out.empty()) out += u' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The bytes from the start of `bytes` up to its first ASCII one, at most four.
std::string_view NonAscii(std::string_view bytes) {
  size_t n = 0;
  while (n < bytes.size() && n < 4 && static_cast<uint8_t>(bytes[n]) >= 0x80) ++n;
  return bytes.substr(0, n);
}

LintFinding Finding(uint32_t line, std::u16string message) {
  LintFinding f{};
  f.line = line;
  f.kind = LintKind::kWrongEncoding;
  f.stopsCompile = true;  // read as GBK, no section the compiler needs is found
  f.target = line ? LintTarget::kLine : LintTarget::kFile;
  f.message = std::move(message);
  return f;
}

}  // namespace

bool PlainlyReadable(std::string_view bytes) {
  const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF") || starts("\xFF\xFE") || starts("\xFE\xFF")) return true;
  for (const SectionRule& section : SectionRules())
    if (bytes.find("[" + std::string(section.name)) != std::string_view::npos) return true;
  return false;
}

bool MayBeMisread(const DescriptionFile& read) {
  if (read.GetEncoding() != DescriptionFile::Encoding::kGbk) return false;
  // A section's header line, when the section is there.
  for (const SectionRule& section : SectionRules())
    if (read.LineOf(section.name, {})) return false;
  return true;
}

std::optional<LintFinding> MisreadEncoding(std::string_view bytes, const DescriptionFile& read) {
  if (!MayBeMisread(read)) return std::nullopt;
  const std::optional<size_t> bad = FirstNonUtf8(bytes);

  // UTF-16 has a zero byte in every ASCII character: in the high half, which
  // comes second in little-endian order.
  size_t zerosEven = 0, zerosOdd = 0;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\0') ++(i % 2 ? zerosOdd : zerosEven);
  if (zerosEven + zerosOdd > 0) {
    const bool little = zerosOdd >= zerosEven;
    if (HasKnownSection(DescriptionFile::FromBytes((little ? "\xFF\xFE" : "\xFE\xFF") + std::string(bytes))))
      return Finding(0, std::u16string(u"这个文件是没有字节顺序标记（BOM）的 UTF-16") + (little ? u"LE" : u"BE") +
                            u"，编译器把它当作 GBK 读取，什么也读不到。请把它另存为 GBK（ANSI），"
                            u"或另存为带 BOM 的 UTF-16 或 UTF-8");
    return std::nullopt;
  }
  if (!bad || !HasKnownSection(DescriptionFile::FromBytes("\xEF\xBB\xBF" + std::string(bytes)))) return std::nullopt;
  const uint32_t line = LineAt(bytes, *bad);
  const std::u16string at = u"第 " + DecimalText(line) + u" 行";
  return Finding(line, u"这个文件是按 UTF-8 写的，但" + at + u"有不是 UTF-8 的字节（" +
                           Hex(NonAscii(bytes.substr(*bad))) +
                           u"），所以编译器把整个文件当作 GBK 读取，文件里的中文全都读错了。请把" + at +
                           u"那里的字重新输入一遍（那些字节多半是从 GBK 文件粘贴来的），让整个文件都是 UTF-8；"
                           u"或者把整个文件另存为 GBK");
}
