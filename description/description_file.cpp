#include "description/description_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#include "text/cp936.h"
#include "description/name_folding.h"
#include "text/unicode.h"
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

uint64_t Slot(uint64_t hash, size_t index) { return (hash & 0xFFFFFFFF00000000ull) | (index + 1); }
bool SameTag(uint64_t slot, uint64_t hash) { return (slot ^ hash) >> 32 == 0; }
uint32_t SlotIndex(uint64_t slot) { return static_cast<uint32_t>(slot) - 1; }

// Line ends in [from, to); a CR before an LF is part of that line end.
template <typename Char>
uint32_t LineEnds(std::basic_string_view<Char> text, size_t from, size_t to) {
  uint32_t ends = 0;
  for (size_t k = from; k < to; ++k) {
    if (text[k] == Char('\n') || (text[k] == Char('\r') && (k + 1 == text.size() || text[k + 1] != Char('\n'))))
      ++ends;
  }
  return ends;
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

// A name given in GBK, as the text holds it: the bytes themselves, or for a
// decoded file their UTF-16 form, kept in `converted`.
template <typename Char>
std::basic_string_view<Char> AsText(std::string_view gbkName, [[maybe_unused]] std::basic_string<Char>& converted) {
  if constexpr (std::is_same_v<Char, char>) {
    return gbkName;
  } else {
    converted = AnsiToWide(gbkName);
    return converted;
  }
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
  AddSection(text, Span{}, 0);  // the entries before the first header
  uint32_t line = 1;
  const size_t n = text.size();
  // Lines of a level run to twenty bytes and more, so the entries seldom
  // outgrow this; what is never written costs no memory.
  entries.reserve(n * sizeof(Char) / 20 + 16);
  entryFlags.reserve(n * sizeof(Char) / 20 + 16);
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
        AddSection(text, span(nameBegin, nameEnd), line);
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
        Section& section = sections.back();
        // Hashed while the key is at hand; a shadowed section is never searched.
        const uint32_t tag = section.shadowed ? 0
                                              : static_cast<uint32_t>(
                                                    FoldedHash(text.substr(keyBegin, keyEnd - keyBegin),
                                                               sections.size()) >> 32);
        entries.push_back(Entry{span(keyBegin, keyEnd), span(valueBegin, valueEnd), tag});
        entryFlags.push_back(equals < end ? kHasEquals : 0);
        ++section.entryCount;
      }
    }

    if (end == n) break;
    i = end + (text[end] == Char('\r') && end + 1 < n && text[end + 1] == Char('\n') ? 2 : 1);
    ++line;
  }
}

template <typename Char>
void DescriptionFile::AddSection(std::basic_string_view<Char> text, Span name, uint32_t line) {
  const auto view = [&](Span s) { return text.substr(s.offset, s.length); };
  if ((sections.size() + 1) * 2 > sectionSlots.size()) {
    // Grown by doubling; only the visible sections are in the table.
    sectionSlots.assign(std::max<size_t>(16, sectionSlots.size() * 2), 0);
    for (size_t s = 0; s < sections.size(); ++s)
      if (!sections[s].shadowed) PlaceSection(FoldedHash(view(sections[s].name), 0), s);
  }
  sections.push_back(Section{name, line, static_cast<uint32_t>(entries.size()), 0, false});
  const uint64_t hash = FoldedHash(view(name), 0);
  if (SectionNamed(text, view(name), hash) != kNone) {
    sections.back().shadowed = true;  // the first section of a name wins
  } else {
    PlaceSection(hash, sections.size() - 1);
  }
}

template <typename Char>
uint32_t DescriptionFile::SectionNamed(std::basic_string_view<Char> text, std::basic_string_view<Char> name,
                                       uint64_t hash) const {
  const size_t mask = sectionSlots.size() - 1;
  for (size_t slot = hash & mask; sectionSlots[slot] != 0; slot = (slot + 1) & mask) {
    const uint64_t held = sectionSlots[slot];
    const Span found = sections[SlotIndex(held)].name;
    if (SameTag(held, hash) && FoldedEqual(text.substr(found.offset, found.length), name)) return SlotIndex(held);
  }
  return kNone;
}

void DescriptionFile::PlaceSection(uint64_t hash, size_t index) {
  const size_t mask = sectionSlots.size() - 1;
  size_t slot = hash & mask;
  while (sectionSlots[slot] != 0) slot = (slot + 1) & mask;
  sectionSlots[slot] = Slot(hash, index);
}

template <typename Char>
void DescriptionFile::BuildIndex(std::basic_string_view<Char> text) {
  const auto view = [&](Span s) { return text.substr(s.offset, s.length); };
  size_t visibleEntries = 0;
  for (const Section& section : sections)
    if (!section.shadowed) visibleEntries += section.entryCount;

  // The entries of the visible sections by bucket, one to two to a bucket,
  // each bucket in file order, so that the first entry of a key comes first.
  // One pass counts and one places; no table is probed entry by entry.
  unsigned bits = 1;
  while ((size_t{2} << bits) < visibleEntries) ++bits;
  bucketShift = 32 - bits;
  const auto forEachVisible = [&](auto&& f) {
    for (const Section& section : sections) {
      if (section.shadowed) continue;
      for (uint32_t e = section.firstEntry; e < section.firstEntry + section.entryCount; ++e) f(e);
    }
  };
  // Counted two places on, so that placing each entry leaves bucketStarts[b]
  // at the start of bucket b.
  bucketStarts.assign((size_t{1} << bits) + 2, 0);
  forEachVisible([&](uint32_t e) { ++bucketStarts[(entries[e].tag >> bucketShift) + 2]; });
  for (size_t b = 2; b < bucketStarts.size(); ++b) bucketStarts[b] += bucketStarts[b - 1];
  entryIndex.resize(visibleEntries);
  forEachVisible([&](uint32_t e) {
    entryIndex[bucketStarts[(entries[e].tag >> bucketShift) + 1]++] = uint64_t{entries[e].tag} << 32 | e;
  });
  bucketStarts.pop_back();

  // A key seen earlier in its section shadows this entry. Equal keys share
  // a bucket, and a bucket is looked at only where two hashes agree, so this
  // pass reads the index in order and hardly touches the entries.
  for (size_t b = 0; b + 1 < bucketStarts.size(); ++b) {
    for (uint32_t i = bucketStarts[b] + 1; i < bucketStarts[b + 1]; ++i) {
      const uint32_t e = static_cast<uint32_t>(entryIndex[i]);
      for (uint32_t j = i; j-- > bucketStarts[b];) {
        if ((entryIndex[j] ^ entryIndex[i]) >> 32 == 0 &&
            FoldedEqual(view(entries[static_cast<uint32_t>(entryIndex[j])].key), view(entries[e].key))) {
          entryFlags[e] |= kRepeatedKey;
          break;
        }
      }
    }
  }
}

template <typename Char>
uint32_t DescriptionFile::FindSection(std::basic_string_view<Char> text, std::string_view sectionName) const {
  lastSectionName = std::string(sectionName);
  std::basic_string<Char> converted;
  const std::basic_string_view<Char> name = AsText(sectionName, converted);
  lastSection = SectionNamed(text, name, FoldedHash(name, 0));
  return lastSection;
}

template <typename Char>
const DescriptionFile::Entry* DescriptionFile::Find(std::basic_string_view<Char> text,
                                                    std::string_view sectionName,
                                                    std::string_view keyName) const {
  std::basic_string<Char> converted;
  const std::basic_string_view<Char> keyView = AsText(keyName, converted);
  const auto view = [&](Span s) { return text.substr(s.offset, s.length); };

  // Readers ask for one section many times over.
  const uint32_t sectionIndex = lastSectionName && SameBytes(sectionName, *lastSectionName)
                                    ? lastSection
                                    : FindSection(text, sectionName);
  if (sectionIndex == kNone) return nullptr;
  const Section& section = sections[sectionIndex];
  const uint32_t end = section.firstEntry + section.entryCount;

  // Readers ask for keys in about the order the file lists them: try the
  // entries after the last one found before hashing.
  for (uint32_t e = std::max(nextGuess, section.firstEntry); e < end && e < nextGuess + 2; ++e) {
    if (!(entryFlags[e] & kRepeatedKey) && FoldedEqual(view(entries[e].key), keyView)) {
      nextGuess = e + 1;
      return &entries[e];
    }
  }
  const auto tag = static_cast<uint32_t>(FoldedHash(keyView, sectionIndex + 1) >> 32);
  const size_t bucket = tag >> bucketShift;
  for (uint32_t i = bucketStarts[bucket]; i < bucketStarts[bucket + 1]; ++i) {
    if (entryIndex[i] >> 32 != tag) continue;
    const auto e = static_cast<uint32_t>(entryIndex[i]);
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

std::string_view DescriptionFile::SpanView(Span span, size_t limit, std::string& scratch, bool* cut) const {
  // One unit or byte past the limit is enough to know how the cut falls.
  const size_t length = std::min<size_t>(span.length, limit + 1);
  std::string_view bytes;
  if (encoding != Encoding::kGbk) {
    scratch = WideToAnsi(std::u16string_view(units).substr(span.offset, length));
    bytes = scratch;
  } else {
    bytes = gbk.substr(span.offset, length);
  }
  if (cut) *cut = bytes.size() > limit;
  return bytes.substr(0, limit);
}

std::string_view DescriptionFile::ValueView(const Entry* entry, std::string& scratch) const {
  return entry ? SpanView(entry->value, kMaxValueBytes, scratch) : std::string_view();
}

std::string DescriptionFile::ReadProfileString(std::string_view section, std::string_view key) const {
  std::string scratch;
  const std::string_view value = ValueView(FindEntry(section, key), scratch);
  return value.data() == scratch.data() ? std::move(scratch) : std::string(value);
}

int32_t DescriptionFile::ReadProfileInt(std::string_view section, std::string_view key,
                                        int32_t defaultValue) const {
  std::string scratch;
  const std::string_view value = ValueView(FindEntry(section, key), scratch);
  if (value.empty()) return defaultValue;
  // Only the first 29 characters count; a value that short is all of them.
  const std::string_view text = value.size() <= 29 ? value : FirstChars(value, 29);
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
  // Entries hold no line; counting line ends as they come gives each its line.
  size_t counted = 0;
  uint32_t line = 1;
  const auto lineAt = [&](size_t offset) {
    line += encoding == Encoding::kGbk ? LineEnds(gbk, counted, offset)
                                       : LineEnds(std::u16string_view(units), counted, offset);
    counted = offset;
    return line;
  };
  for (size_t s = 0; s < sections.size(); ++s) {
    const Section& section = sections[s];
    std::string scratch;
    SectionView v{std::string(SpanView(section.name, kNoLimit, scratch)), section.line, section.shadowed, {}};
    v.entries.reserve(section.entryCount);
    for (uint32_t e = section.firstEntry; e < section.firstEntry + section.entryCount; ++e) {
      bool cut = false;
      std::string value(SpanView(entries[e].value, kMaxValueBytes, scratch, &cut));
      v.entries.push_back(EntryView{std::string(SpanView(entries[e].key, kNoLimit, scratch)), std::move(value),
                                    lineAt(entries[e].key.offset), (entryFlags[e] & kHasEquals) != 0, cut});
    }
    out.push_back(std::move(v));
  }
  return out;
}

std::optional<uint32_t> DescriptionFile::LineOf(std::string_view section, std::string_view key) const {
  if (const Entry* entry = FindEntry(section, key)) {
    // Counted from the top: this answers one question, for a report.
    return 1 + (encoding == Encoding::kGbk ? LineEnds(gbk, 0, entry->key.offset)
                                           : LineEnds(std::u16string_view(units), 0, entry->key.offset));
  }
  const uint32_t index = encoding == Encoding::kGbk ? FindSection(gbk, section)
                                                    : FindSection(std::u16string_view(units), section);
  // Index 0 holds the entries before the first header, which has no line.
  if (index != kNone && index != 0) return sections[index].line;
  return std::nullopt;
}

bool MatchesWord(std::string_view value, std::string_view word) {
  return !value.empty() && value == word;
}
