#include "description/description_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#include "description/cp936.h"
#include "description/name_folding.h"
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

size_t SlotCount(size_t items) {
  size_t n = 16;
  while (n < items * 2) n *= 2;
  return n;
}

uint64_t Slot(uint64_t hash, size_t index) { return (hash & 0xFFFFFFFF00000000ull) | (index + 1); }
bool SameTag(uint64_t slot, uint64_t hash) { return (slot ^ hash) >> 32 == 0; }
uint32_t SlotIndex(uint64_t slot) { return static_cast<uint32_t>(slot) - 1; }

// Stable radix sort on bits 32 to 63.
void SortByHighHalf(std::vector<uint64_t>& items) {
  std::vector<uint64_t> other(items.size());
  for (int shift = 32; shift < 64; shift += 8) {
    size_t counts[257] = {};
    for (uint64_t v : items) ++counts[((v >> shift) & 0xFF) + 1];
    for (int b = 0; b < 256; ++b) counts[b + 1] += counts[b];
    for (uint64_t v : items) other[counts[(v >> shift) & 0xFF]++] = v;
    items.swap(other);
  }
}

// An upper bound of the entries, so that their array is allocated once.
size_t LineCount(std::string_view text) {
  size_t lines = 1;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p != end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!p) break;
    ++lines;
  }
  return lines;
}
size_t LineCount(std::u16string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), u'\n')) + 1;
}

// Position of the first CR, LF, '=' or NUL at or after `i`, or the size.
// Eight bytes a step: a word with none of them is skipped whole.
size_t NextLayoutByte(std::string_view text, size_t i) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const auto has = [](uint64_t word, unsigned char b) {
    const uint64_t x = word ^ (kOnes * b);
    return (x - kOnes) & ~x & kHigh;
  };
  const char* p = text.data();
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const uint64_t found = has(word, '\r') | has(word, '\n') | has(word, '=') | has(word, 0);
    // The lowest flag marks the first match exactly; flags above it may be false.
    if (found) return i + static_cast<size_t>(std::countr_zero(found)) / 8;
  }
  for (; i < text.size(); ++i) {
    const char c = p[i];
    if (c == '\r' || c == '\n' || c == '=' || c == '\0') return i;
  }
  return i;
}
size_t NextLayoutByte(std::u16string_view text, size_t i) {
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n' || c == u'=' || c == 0) return i;
  }
  return i;
}

// Where a name or value ends: at its first NUL.
template <typename Char>
size_t CutAtNul(std::basic_string_view<Char> text, size_t begin, size_t end) {
  const size_t nul = text.substr(begin, end - begin).find(Char(0));
  return nul == std::basic_string_view<Char>::npos ? end : begin + nul;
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
  std::optional<FileBytes> bytes = ReadRegularFile(path);
  // A path dragged into a Windows console arrives in double quotes.
  if (!bytes && path.size() >= 2 && path.front() == '"' && path.back() == '"')
    bytes = ReadRegularFile(path.substr(1, path.size() - 2));
  return FromBytes(bytes ? std::move(*bytes) : FileBytes());
}

DescriptionFile DescriptionFile::FromBytes(std::string_view bytes) { return FromBytes(FileBytes(bytes)); }

DescriptionFile DescriptionFile::FromBytes(FileBytes storage) {
  DescriptionFile file;
  std::string_view bytes = storage.View();
  // Offsets are 32-bit; a larger file is no description anyone wrote.
  if (bytes.size() >= UINT32_MAX) bytes = {};
  const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) {
    file.encoding = Encoding::kUtf8;
    file.units = DecodeUtf8Lenient(bytes.substr(3));
  } else if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    const bool little = bytes[0] == '\xFF';
    file.encoding = little ? Encoding::kUtf16LE : Encoding::kUtf16BE;
    file.units.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
      file.units.push_back(static_cast<char16_t>(little ? b << 8 | a : a << 8 | b));
    }
  } else if (IsUtf8WithNonAscii(bytes)) {
    // The GBK bytes of the section names are never valid UTF-8, so a working
    // GBK file cannot be taken for UTF-8 here.
    file.encoding = Encoding::kUtf8;
    file.units = *DecodeUtf8Strict(bytes);
  } else {
    ReplaceLoneLeadBytes(storage.Data(), bytes.size());
    file.storage = std::move(storage);
    file.gbk = bytes;
  }
  if (file.encoding == Encoding::kGbk) {
    file.Parse(file.gbk);
    file.BuildIndex(file.gbk);
  } else {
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
  entries.reserve(LineCount(text));
  constexpr size_t kAbsent = std::basic_string_view<Char>::npos;
  for (size_t i = 0; i < n;) {
    // One pass finds the line's end, its first '=' and the first NUL on either side.
    size_t end = i, equals = kAbsent, keyNul = kAbsent, valueNul = kAbsent;
    for (;; ++end) {
      end = NextLayoutByte(text, end);
      if (end == n) break;
      const uint32_t c = Code(text[end]);
      if (c == '\r' || c == '\n') break;
      if (c == '=') {
        if (equals == kAbsent) equals = end;
      } else {
        size_t& nul = equals == kAbsent ? keyNul : valueNul;
        if (nul == kAbsent) nul = end;
      }
    }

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
        if (equals == kAbsent) equals = end;
        // Blanks are trimmed off the whole name or value; a NUL then ends it,
        // and quotes go last (as the Windows functions do).
        size_t keyBegin = begin, keyEnd = equals;
        Trim(text, keyBegin, keyEnd);
        if (keyNul != kAbsent && keyNul < keyEnd) keyEnd = std::max(keyNul, keyBegin);
        size_t valueBegin = equals < end ? equals + 1 : end, valueEnd = end;
        Trim(text, valueBegin, valueEnd);
        if (valueNul != kAbsent && valueNul < valueEnd) valueEnd = std::max(valueNul, valueBegin);
        if (valueEnd - valueBegin >= 2 && IsQuote(Code(text[valueBegin])) &&
            text[valueBegin] == text[valueEnd - 1]) {
          ++valueBegin;
          --valueEnd;
        }
        entries.push_back(Entry{span(keyBegin, keyEnd), span(valueBegin, valueEnd), line});
        entryFlags.push_back(equals < end ? kHasEquals : 0);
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
  const size_t sectionMask = sectionSlots.size() - 1;
  size_t visibleEntries = 0;
  for (size_t s = 0; s < sections.size(); ++s) {
    const auto name = view(sections[s].name);
    const uint64_t hash = FoldedHash(name, 0);
    for (size_t slot = hash & sectionMask;; slot = (slot + 1) & sectionMask) {
      const uint64_t held = sectionSlots[slot];
      if (held == 0) {
        sectionSlots[slot] = Slot(hash, s);
        visibleEntries += sections[s].entryCount;
        break;
      }
      if (SameTag(held, hash) && FoldedEqual(view(sections[SlotIndex(held)].name), name)) {
        sections[s].shadowed = true;  // the first section of a name wins
        break;
      }
    }
  }

  // The entries of the visible sections, sorted by the high half of their
  // hash; a stable sort keeps equal hashes in file order, so the first entry
  // of a key comes first. Sorting streams through memory where inserting
  // into a table would jump about it.
  entryIndex.clear();
  entryIndex.reserve(visibleEntries);
  for (size_t s = 0; s < sections.size(); ++s) {
    if (sections[s].shadowed) continue;
    const Section& section = sections[s];
    for (uint32_t e = section.firstEntry; e < section.firstEntry + section.entryCount; ++e)
      entryIndex.push_back((FoldedHash(view(entries[e].key), s + 1) & ~0xFFFFFFFFull) | e);
  }
  SortByHighHalf(entryIndex);
  for (size_t i = 0; i < entryIndex.size(); ++i) {
    const uint32_t e = static_cast<uint32_t>(entryIndex[i]);
    bool first = true;
    // Equal hashes stand together; an earlier equal key there shadows this one.
    for (size_t j = i; first && j-- > 0 && entryIndex[j] >> 32 == entryIndex[i] >> 32;)
      first = !FoldedEqual(view(entries[static_cast<uint32_t>(entryIndex[j])].key), view(entries[e].key));
    if (first) entryFlags[e] |= kFirstOfKey;
  }
}

template <typename Char>
uint32_t DescriptionFile::FindSection(std::basic_string_view<Char> text, std::string_view sectionName) const {
  // Readers ask for one section many times over.
  if (lastSectionName && sectionName == *lastSectionName) return lastSection;
  lastSectionName = std::string(sectionName);
  lastSection = kNone;
  std::basic_string<Char> converted;
  std::basic_string_view<Char> name;
  if constexpr (std::is_same_v<Char, char>) {
    name = sectionName;
  } else {
    converted = AnsiToWide(sectionName);
    name = converted;
  }
  const uint64_t hash = FoldedHash(name, 0);
  const size_t mask = sectionSlots.size() - 1;
  for (size_t slot = hash & mask; sectionSlots[slot] != 0; slot = (slot + 1) & mask) {
    const uint64_t held = sectionSlots[slot];
    const Span found = sections[SlotIndex(held)].name;
    if (SameTag(held, hash) && FoldedEqual(text.substr(found.offset, found.length), name)) {
      lastSection = SlotIndex(held);
      break;
    }
  }
  return lastSection;
}

template <typename Char>
const DescriptionFile::Entry* DescriptionFile::Find(std::basic_string_view<Char> text,
                                                    std::string_view sectionName,
                                                    std::string_view keyName) const {
  // A GBK file is searched with the name's own bytes; a decoded one with its text.
  std::basic_string<Char> converted;
  std::basic_string_view<Char> keyView;
  if constexpr (std::is_same_v<Char, char>) {
    keyView = keyName;
  } else {
    converted = AnsiToWide(keyName);
    keyView = converted;
  }
  const auto view = [&](Span s) { return text.substr(s.offset, s.length); };

  const uint32_t sectionIndex = FindSection(text, sectionName);
  if (sectionIndex == kNone) return nullptr;
  const Section& section = sections[sectionIndex];
  const uint32_t end = section.firstEntry + section.entryCount;

  // Readers ask for keys in about the order the file lists them: try the
  // entries after the last one found before hashing.
  for (uint32_t e = std::max(nextGuess, section.firstEntry); e < end && e < nextGuess + 2; ++e) {
    if ((entryFlags[e] & kFirstOfKey) && FoldedEqual(view(entries[e].key), keyView)) {
      nextGuess = e + 1;
      return &entries[e];
    }
  }
  const uint64_t high = FoldedHash(keyView, sectionIndex + 1) >> 32;
  for (auto it = std::lower_bound(entryIndex.begin(), entryIndex.end(), high << 32);
       it != entryIndex.end() && *it >> 32 == high; ++it) {
    const auto e = static_cast<uint32_t>(*it);
    if (e >= section.firstEntry && e < end && FoldedEqual(view(entries[e].key), keyView)) {
      nextGuess = e + 1;
      return &entries[e];
    }
  }
  return nullptr;
}

const DescriptionFile::Entry* DescriptionFile::FindEntry(std::string_view section,
                                                         std::string_view key) const {
  if (encoding == Encoding::kGbk) {
    if (const Entry* found = Find(gbk, section, key)) return found;
    // The file's lone lead bytes were read as '?'; a name given with one matches them.
    if (!HasLoneLead(section) && !HasLoneLead(key)) return nullptr;
    const auto repaired = [](std::string_view name) {
      std::string copy(name);
      ReplaceLoneLeadBytes(copy.data(), copy.size());
      return copy;
    };
    return Find(gbk, repaired(section), repaired(key));
  }
  return Find(std::u16string_view(units), section, key);
}

std::string DescriptionFile::SpanBytes(Span span, size_t limit, bool* cut) const {
  // One unit or byte past the limit is enough to know how the cut falls.
  const size_t length = std::min<size_t>(span.length, limit + 1);
  std::string bytes;
  if (encoding != Encoding::kGbk) {
    bytes = WideToAnsi(std::u16string_view(units).substr(span.offset, length));
  } else {
    bytes.assign(gbk.data() + span.offset, length);
  }
  if (cut) *cut = bytes.size() > limit;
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
    for (uint32_t e = section.firstEntry; e < section.firstEntry + section.entryCount; ++e) {
      bool cut = false;
      std::string value = SpanBytes(entries[e].value, kMaxValueBytes, &cut);
      v.entries.push_back(EntryView{SpanBytes(entries[e].key, kNoLimit), std::move(value), entries[e].line,
                                    (entryFlags[e] & kHasEquals) != 0, cut});
    }
    out.push_back(std::move(v));
  }
  return out;
}

std::optional<uint32_t> DescriptionFile::LineOf(std::string_view section, std::string_view key) const {
  if (const Entry* entry = FindEntry(section, key)) return entry->line;
  const uint32_t index = encoding == Encoding::kGbk ? FindSection(gbk, section)
                                                    : FindSection(std::u16string_view(units), section);
  // Index 0 holds the entries before the first header, which has no line.
  if (index != kNone && index != 0) return sections[index].line;
  return std::nullopt;
}

bool MatchesWord(std::string_view value, std::string_view word) {
  return !value.empty() && value == word;
}
