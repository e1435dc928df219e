#include "description/description_file.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "description/cp936.h"
#include "description/unicode.h"
#include "platform/read_file.h"

namespace {

template <typename Char>
uint32_t Code(Char c) {
  return static_cast<std::make_unsigned_t<Char>>(c);
}

template <typename Char>
bool IsBlank(Char c) {
  const uint32_t u = Code(c);
  return u == 0x09 || u == 0x0B || u == 0x0C || u == 0x1A || u == 0x20;
}

// Length of the character at `i`. Every byte that matters to the layout
// (line ends, blanks, '=', quotes, NUL) is below 0x40 and so never the second
// byte of a GBK pair; only brackets and letters need this walk.
inline size_t CharLength(std::string_view text, size_t i) { return GbkCharLength(text, i); }
inline size_t CharLength(std::u16string_view, size_t) { return 1; }

// The character at `i` as it is compared: ASCII letters folded, a lead byte
// without its second byte as '?'.
template <typename Char>
uint32_t FoldedCode(std::basic_string_view<Char> text, size_t i, size_t length) {
  if (length == 2) return 0x10000u | Code(text[i]) << 8 | Code(text[i + 1]);
  uint32_t c = Code(text[i]);
  if constexpr (std::is_same_v<Char, char>) {
    if (IsGbkLeadByte(static_cast<uint8_t>(c))) return '?';
  }
  return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

template <typename Char>
uint64_t FoldedHash(std::basic_string_view<Char> text, uint64_t seed) {
  uint64_t h = 1469598103934665603ull ^ (seed * 0x9E3779B97F4A7C15ull);
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharLength(text, i);
    h = (h ^ FoldedCode(text, i, n)) * 1099511628211ull;
    i += n;
  }
  return h ^ (h >> 29);
}

template <typename Char>
bool FoldedEqual(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const size_t n = CharLength(a, i), m = CharLength(b, j);
    if (FoldedCode(a, i, n) != FoldedCode(b, j, m)) return false;
    i += n;
    j += m;
  }
  return i == a.size() && j == b.size();
}

size_t SlotCount(size_t items) {
  size_t n = 16;
  while (n < items * 2) n *= 2;
  return n;
}

// Where a name or value ends: at its first NUL.
template <typename Char>
size_t CutAtNul(std::basic_string_view<Char> text, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i)
    if (text[i] == Char(0)) return i;
  return end;
}

template <typename Char>
void Trim(std::basic_string_view<Char> text, size_t& begin, size_t& end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
}

// First `limit` characters of a GBK value.
std::string_view FirstChars(std::string_view text, size_t limit) {
  size_t i = 0;
  for (size_t count = 0; i < text.size() && count < limit; ++count) i += GbkCharLength(text, i);
  return text.substr(0, i);
}

bool IsQuote(uint32_t c) { return c == '"' || c == '\''; }

}  // namespace

DescriptionFile DescriptionFile::Open(const std::string& path) {
  std::optional<std::string> bytes = ReadRegularFile(path);
  // A path dragged into a Windows console arrives in double quotes.
  if (!bytes && path.size() >= 2 && path.front() == '"' && path.back() == '"')
    bytes = ReadRegularFile(path.substr(1, path.size() - 2));
  return FromBytes(bytes ? std::move(*bytes) : std::string());
}

DescriptionFile DescriptionFile::FromBytes(std::string bytes) {
  DescriptionFile file;
  // Offsets are 32-bit; a larger file is no description anyone wrote.
  if (bytes.size() >= UINT32_MAX) bytes.clear();
  const auto starts = [&](std::string_view mark) { return bytes.compare(0, mark.size(), mark) == 0; };
  if (starts("\xEF\xBB\xBF")) {
    file.encoding = Encoding::kUtf8;
    file.units = DecodeUtf8Lenient(std::string_view(bytes).substr(3));
  } else if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    const bool little = bytes[0] == '\xFF';
    file.encoding = little ? Encoding::kUtf16LE : Encoding::kUtf16BE;
    file.units.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
      file.units.push_back(static_cast<char16_t>(little ? b << 8 | a : a << 8 | b));
    }
  } else {
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<uint8_t>(c) < 0x80;
    // The GBK bytes of the section names are never valid UTF-8, so a working
    // GBK file cannot be taken for UTF-8 here.
    std::optional<std::u16string> utf8;
    if (!ascii) utf8 = DecodeUtf8Strict(bytes);
    if (utf8) {
      file.encoding = Encoding::kUtf8;
      file.units = std::move(*utf8);
    } else {
      file.gbk = std::move(bytes);
    }
  }
  if (file.encoding == Encoding::kGbk) {
    file.Parse(std::string_view(file.gbk));
    file.BuildIndex(std::string_view(file.gbk));
  } else {
    file.units.shrink_to_fit();
    file.Parse(std::u16string_view(file.units));
    file.BuildIndex(std::u16string_view(file.units));
  }
  return file;
}

template <typename Char>
void DescriptionFile::Parse(std::basic_string_view<Char> text) {
  const auto span = [](size_t begin, size_t end) {
    return Span{static_cast<uint32_t>(begin), static_cast<uint32_t>(end - begin)};
  };
  sections.push_back(Section{Span{}, 0, 0, 0, false});  // entries before the first header
  uint32_t line = 1;
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    size_t end = i;
    while (end < n && text[end] != Char('\r') && text[end] != Char('\n')) ++end;

    size_t begin = i;
    while (begin < end && IsBlank(text[begin])) ++begin;
    if (begin < end) {
      size_t close = end;
      if (text[begin] == Char('[')) {
        for (size_t k = begin + 1; k < end; k += CharLength(text, k))
          if (text[k] == Char(']')) close = k;
      }
      if (close != end) {
        size_t nameBegin = begin + 1, nameEnd = close;
        Trim(text, nameBegin, nameEnd);
        nameEnd = CutAtNul(text, nameBegin, nameEnd);
        sections.push_back(Section{span(nameBegin, nameEnd), line,
                                   static_cast<uint32_t>(entries.size()), 0, false});
      } else {
        size_t equals = begin;
        while (equals < end && text[equals] != Char('=')) ++equals;
        // Blanks are trimmed off the whole name or value; a NUL then ends it,
        // and quotes go last (as the Windows functions do).
        size_t keyBegin = begin, keyEnd = equals;
        Trim(text, keyBegin, keyEnd);
        keyEnd = CutAtNul(text, keyBegin, keyEnd);
        size_t valueBegin = equals < end ? equals + 1 : end, valueEnd = end;
        Trim(text, valueBegin, valueEnd);
        valueEnd = CutAtNul(text, valueBegin, valueEnd);
        if (valueEnd - valueBegin >= 2 && IsQuote(Code(text[valueBegin])) &&
            text[valueBegin] == text[valueEnd - 1]) {
          ++valueBegin;
          --valueEnd;
        }
        entries.push_back(
            Entry{span(keyBegin, keyEnd), span(valueBegin, valueEnd), line, equals < end});
        ++sections.back().entryCount;
      }
    }

    if (end == n) break;
    i = end + (text[end] == Char('\r') && end + 1 < n && text[end + 1] == Char('\n') ? 2 : 1);
    ++line;
  }
}

template <typename Char>
void DescriptionFile::BuildIndex(std::basic_string_view<Char> text) {
  const auto view = [&](Span s) { return text.substr(s.offset, s.length); };
  sectionSlots.assign(SlotCount(sections.size()), 0);
  size_t visibleEntries = 0;
  for (size_t s = 0; s < sections.size(); ++s) {
    const auto name = view(sections[s].name);
    size_t slot = FoldedHash(name, 0) & (sectionSlots.size() - 1);
    for (;; slot = (slot + 1) & (sectionSlots.size() - 1)) {
      const uint32_t held = sectionSlots[slot];
      if (held == 0) {
        sectionSlots[slot] = static_cast<uint32_t>(s + 1);
        visibleEntries += sections[s].entryCount;
        break;
      }
      if (FoldedEqual(view(sections[held - 1].name), name)) {
        sections[s].shadowed = true;  // the first one wins
        break;
      }
    }
  }

  entrySlots.assign(SlotCount(visibleEntries), 0);
  for (size_t s = 0; s < sections.size(); ++s) {
    if (sections[s].shadowed) continue;
    const Section& section = sections[s];
    for (uint32_t e = section.firstEntry; e < section.firstEntry + section.entryCount; ++e) {
      const auto key = view(entries[e].key);
      size_t slot = FoldedHash(key, s + 1) & (entrySlots.size() - 1);
      for (;; slot = (slot + 1) & (entrySlots.size() - 1)) {
        const uint32_t held = entrySlots[slot];
        if (held == 0) {
          entrySlots[slot] = e + 1;
          break;
        }
        if (held - 1 >= section.firstEntry && FoldedEqual(view(entries[held - 1].key), key)) break;
      }
    }
  }
}

template <typename Char>
const DescriptionFile::Entry* DescriptionFile::Find(std::basic_string_view<Char> text,
                                                    std::string_view sectionName,
                                                    std::string_view keyName) const {
  std::basic_string<Char> sectionQuery, keyQuery;
  if constexpr (std::is_same_v<Char, char>) {
    sectionQuery = sectionName;
    keyQuery = keyName;
  } else {
    sectionQuery = AnsiToWide(sectionName);
    keyQuery = AnsiToWide(keyName);
  }
  const std::basic_string_view<Char> sectionView = sectionQuery, keyView = keyQuery;
  const auto view = [&](Span s) { return text.substr(s.offset, s.length); };

  size_t s = 0;
  for (size_t slot = FoldedHash(sectionView, 0) & (sectionSlots.size() - 1);;
       slot = (slot + 1) & (sectionSlots.size() - 1)) {
    const uint32_t held = sectionSlots[slot];
    if (held == 0) return nullptr;
    if (FoldedEqual(view(sections[held - 1].name), sectionView)) {
      s = held - 1;
      break;
    }
  }
  const Section& section = sections[s];
  for (size_t slot = FoldedHash(keyView, s + 1) & (entrySlots.size() - 1);;
       slot = (slot + 1) & (entrySlots.size() - 1)) {
    const uint32_t held = entrySlots[slot];
    if (held == 0) return nullptr;
    const uint32_t e = held - 1;
    if (e >= section.firstEntry && e < section.firstEntry + section.entryCount &&
        FoldedEqual(view(entries[e].key), keyView))
      return &entries[e];
  }
}

const DescriptionFile::Entry* DescriptionFile::FindEntry(std::string_view section,
                                                         std::string_view key) const {
  if (encoding == Encoding::kGbk) return Find(std::string_view(gbk), section, key);
  return Find(std::u16string_view(units), section, key);
}

std::string DescriptionFile::SpanBytes(Span span, size_t limit) const {
  // One unit or byte past the limit is enough to know how the cut falls.
  const size_t length = std::min<size_t>(span.length, limit + 1);
  std::string bytes;
  if (encoding != Encoding::kGbk) {
    bytes = WideToAnsi(std::u16string_view(units).substr(span.offset, length));
  } else {
    bytes = gbk.substr(span.offset, length);
    for (size_t i = 0; i < bytes.size();) {
      const size_t n = GbkCharLength(bytes, i);
      if (n == 1 && IsGbkLeadByte(static_cast<uint8_t>(bytes[i]))) bytes[i] = '?';
      i += n;
    }
  }
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

std::string DescriptionFile::ValueBytes(const Entry& entry) const {
  return SpanBytes(entry.value, kMaxValueBytes);
}

std::string DescriptionFile::ReadProfileString(std::string_view section, std::string_view key) const {
  const Entry* entry = FindEntry(section, key);
  return entry ? ValueBytes(*entry) : std::string();
}

int32_t DescriptionFile::ReadProfileInt(std::string_view section, std::string_view key,
                                        int32_t defaultValue) const {
  const std::string value = ReadProfileString(section, key);
  if (value.empty()) return defaultValue;
  const std::string_view text = FirstChars(value, 29);
  size_t i = 0;
  while (i < text.size() && static_cast<uint8_t>(text[i]) <= 0x20) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    const char p = text[i + 1];
    base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  uint32_t result = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    result = result * base + digit;
  }
  if (negative) result = 0u - result;
  return static_cast<int32_t>(result);
}

std::u16string DescriptionFile::ReadProfileText(std::string_view section, std::string_view key) const {
  if (encoding == Encoding::kGbk) return AnsiToWide(ReadProfileString(section, key));
  const Entry* entry = FindEntry(section, key);
  if (!entry) return std::u16string();
  const std::u16string_view value = std::u16string_view(units).substr(entry->value.offset, entry->value.length);
  size_t gbkBytes = 0, keep = 0;
  while (keep < value.size()) {
    gbkBytes += static_cast<size_t>(GbkLength(value[keep]));
    if (gbkBytes > kMaxValueBytes) break;
    ++keep;
  }
  return std::u16string(value.substr(0, keep));
}

std::vector<DescriptionFile::SectionView> DescriptionFile::Sections() const {
  std::vector<SectionView> out;
  out.reserve(sections.size());
  for (size_t s = 0; s < sections.size(); ++s) {
    const Section& section = sections[s];
    SectionView v{SpanBytes(section.name, kNoLimit), section.line, section.shadowed, {}};
    v.entries.reserve(section.entryCount);
    for (uint32_t e = section.firstEntry; e < section.firstEntry + section.entryCount; ++e)
      v.entries.push_back(EntryView{SpanBytes(entries[e].key, kNoLimit), ValueBytes(entries[e]), entries[e].line,
                                    entries[e].hasEquals});
    out.push_back(std::move(v));
  }
  return out;
}

bool MatchesWord(std::string_view value, std::string_view word) {
  return !value.empty() && value == word;
}
