#include "description/description_file.h"

#include <algorithm>
#include <type_traits>

#include "description/line_scan.h"
#include "description/line_syntax.h"
#include "description/name_folding.h"
#include "platform/read_file.h"
#include "text/cp936.h"
#include "text/path_quotes.h"
#include "text/unicode.h"

namespace {

template <typename Char>
uint32_t Code(Char c) {
  return static_cast<std::make_unsigned_t<Char>>(c);
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Length of the character at `i`. Every byte that matters to the layout
// (line ends, blanks, '=', quotes, NUL) is below 0x40 and so never the second
// byte of a GBK pair; only brackets and letters need this walk.
inline size_t CharLength(std::string_view text, size_t i) { return GbkCharLength(text, i); }
inline size_t CharLength(std::u16string_view, size_t) { return 1; }

// Whether the line end at `k` (a CR or an LF) ends a line: a CR before an
// LF is counted at the LF.
template <typename Char>
inline bool EndsALine(std::basic_string_view<Char> text, size_t k) {
  return text[k] == Char('\n') || (text[k] == Char('\r') && line_syntax::LineEndLength(text, k) == 1);
}

// Line ends in [from, to), as line_syntax.h counts them. Walks go from entry
// to entry (lint walks whole files): the scan skips the bytes between line
// ends a word at a time.
template <typename Char>
[[gnu::noinline]] uint32_t LineEndsScanned(std::basic_string_view<Char> text, size_t from, size_t to) {
  const std::basic_string_view<Char> part = text.substr(0, to);
  uint32_t ends = 0;
  for (size_t k = NextLineEndOrNul(part, from); k < to; k = NextLineEndOrNul(part, k + 1)) ends += EndsALine(text, k);
  return ends;
}

template <typename Char>
inline uint32_t LineEnds(std::basic_string_view<Char> text, size_t from, size_t to) {
  // Between the entries of a level stand a line end or two: a byte at a time
  // costs less than setting up the scan.
  if (to - from > 4) return LineEndsScanned(text, from, to);
  uint32_t ends = 0;
  for (size_t k = from; k < to; ++k) ends += EndsALine(text, k);
  return ends;
}

// First `limit` characters of a GBK value.
std::string_view FirstChars(std::string_view text, size_t limit) {
  size_t i = 0;
  for (size_t count = 0; i < text.size() && count < limit; ++count) i += GbkCharLength(text, i);
  return text.substr(0, i);
}

}  // namespace

bool ValueNeedsQuotes(std::u16string_view value) {
  using line_syntax::IsBlank, line_syntax::IsQuote;
  const bool edgeBlank = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  const bool quoted = value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back();
  return edgeBlank || quoted;
}

// Paths: used as typed; anything but a readable regular file reads as empty.
DescriptionFile DescriptionFile::Open(const std::string& path) {
  ReadResult read = ReadRegularFile(path);
  // A path dragged into a Windows console arrives in double quotes; one typed
  // with the Chinese input method may stand in “…” or ‘…’.
  if (std::holds_alternative<ReadFailure>(read))
    if (const auto inner = WithoutPathQuotes(path)) read = ReadRegularFile(std::string(*inner));
  auto* bytes = std::get_if<FileBytes>(&read);
  return FromBytes(bytes ? std::move(*bytes) : FileBytes());
}

DescriptionFile DescriptionFile::FromBytes(std::string_view bytes, Lookup lookup) {
  return FromBytes(FileBytes(bytes), lookup);
}

// Decoding: a byte-order mark, else UTF-8 that holds non-ASCII, else GBK.
DescriptionFile DescriptionFile::FromBytes(FileBytes storage, Lookup lookup) {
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
  } else if (std::optional<std::u16string> decoded = DecodeNonAsciiUtf8(bytes)) {
    // The GBK bytes of the section names are never valid UTF-8, so a working
    // GBK file cannot be taken for UTF-8 here.
    file.encoding = Encoding::kUtf8;
    file.units = std::move(*decoded);
  } else {
    // A lead byte without its second byte is one '?'; the byte after it is
    // read on its own.
    ReplaceLoneLeadBytes(storage.Data(), bytes.size());
    file.storage = std::move(storage);
    file.gbk = bytes;
  }
  if (file.encoding == Encoding::kGbk) {
    file.Parse(file.gbk, lookup);
  } else {
    file.Parse(std::u16string_view(file.units), lookup);
  }
  return file;
}

DescriptionFile DescriptionFile::FromKeptLines(std::string gbk, std::vector<uint32_t> lines) {
  DescriptionFile file;
  file.lineMap = std::move(lines);
  file.storage = FileBytes(gbk);
  file.gbk = file.storage.View();
  file.Parse(file.gbk, Lookup::kWithFastPaths);
  return file;
}

DescriptionFile DescriptionFile::FromKeptLines(Encoding encoding, std::u16string units, std::vector<uint32_t> lines) {
  DescriptionFile file;
  file.encoding = encoding;
  file.lineMap = std::move(lines);
  file.units = std::move(units);
  file.Parse(std::u16string_view(file.units), Lookup::kWithFastPaths);
  return file;
}

std::u16string DescriptionFile::Text() const {
  if (encoding != Encoding::kGbk) return units;
  std::u16string text;
  text.reserve(gbk.size());
  for (size_t i = 0; i < gbk.size();) {
    const size_t n = GbkCharLength(gbk, i);
    text += GbkCharToUnit(gbk.substr(i, n));
    i += n;
  }
  return text;
}

// Lines, sections, entries, by the rules of line_syntax.h.
template <typename Char>
void DescriptionFile::Parse(std::basic_string_view<Char> text, Lookup lookup) {
  const auto span = [](line_syntax::Span s) {
    return Span{static_cast<uint32_t>(s.begin), static_cast<uint32_t>(s.end - s.begin)};
  };
  const auto valueSpan = [&](size_t valueBegin, size_t valueEnd) {
    return span(line_syntax::Value(text, valueBegin, valueEnd));
  };
  index.Start(text, lookup == Lookup::kWithFastPaths);
  uint32_t line = 1;
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    // The index reads lines of a shape it knows by these same rules.
    size_t end = index.TakeKnownLine(text, i, valueSpan);
    if (end == DescriptionIndex::kNotTaken) {
      const LineLayout layout = ScanLine(text, i);
      end = layout.end;
      const line_syntax::Line parts =
          line_syntax::ReadLine(text, i, layout, [](auto t, size_t k) { return CharLength(t, k); });
      if (parts.kind == line_syntax::Line::Kind::kSection) {
        index.AddSection(text, span(parts.name), FileLine(line));
      } else if (parts.kind == line_syntax::Line::Kind::kEntry) {
        index.AddEntry(text, span(parts.name), span(parts.value), parts.equals != LineLayout::kAbsent);
      }
    }

    if (end == n) break;
    i = end + line_syntax::LineEndLength(text, end);
    ++line;
  }
  index.Finish(text);
}

// Lookup: the first section of a name, in it the first entry of a key.
inline const DescriptionFile::Entry* DescriptionFile::FindEntry(std::string_view section, std::string_view key,
                                                                Cursor& cursor) const {
  if (encoding != Encoding::kGbk) return FindDecodedEntry(section, key, cursor);
  if (const Entry* found = index.Find(gbk, section, key, cursor)) return found;
  return FindRepairedEntry(section, key, cursor);
}

// Apart, so that the lookup in a GBK file stays small.
const DescriptionFile::Entry* DescriptionFile::FindDecodedEntry(std::string_view section, std::string_view key,
                                                                Cursor& cursor) const {
  return index.Find(std::u16string_view(units), section, key, cursor);
}

// The file's lone lead bytes were read as '?'; a name given with one matches
// them. Apart, so that the common lookup stays small.
const DescriptionFile::Entry* DescriptionFile::FindRepairedEntry(std::string_view section, std::string_view key,
                                                                 Cursor& cursor) const {
  if (!HasLoneLead(section) && !HasLoneLead(key)) return nullptr;
  const auto repaired = [](std::string_view name) {
    std::string copy(name);
    ReplaceLoneLeadBytes(copy.data(), copy.size());
    return copy;
  };
  return index.Find(gbk, repaired(section), repaired(key), cursor);
}

uint32_t DescriptionFile::FindSection(std::string_view section) const {
  return encoding == Encoding::kGbk ? index.FindSection(gbk, section)
                                    : index.FindSection(std::u16string_view(units), section);
}

// Values: GBK bytes, cut to the first kMaxValueBytes.
inline std::string_view DescriptionFile::SpanView(Span span, size_t limit, std::string& scratch, bool* cut) const {
  // Most spans are bytes of a GBK file within the limit: those as they stand.
  if (encoding == Encoding::kGbk && span.length <= limit) [[likely]] {
    if (cut) *cut = false;
    return {gbk.data() + span.offset, span.length};
  }
  return ConvertedSpanView(span, limit, scratch, cut);
}

std::string_view DescriptionFile::ConvertedSpanView(Span span, size_t limit, std::string& scratch, bool* cut) const {
  // One unit or byte past the limit is enough to know how the cut falls
  // (no `limit + 1` for kNoLimit: that is 0 where size_t has 32 bits).
  const size_t length = span.length > limit ? limit + 1 : span.length;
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

std::string_view DescriptionFile::ReadProfileView(std::string_view section, std::string_view key,
                                                  std::string& scratch) const {
  Cursor cursor;
  return ValueView(FindEntry(section, key, cursor), scratch);
}

std::string_view DescriptionFile::Reader::View(std::string_view section, std::string_view key) {
  return file.ValueView(file.FindEntry(section, key, cursor), scratch);
}

std::string DescriptionFile::ReadProfileString(std::string_view section, std::string_view key) const {
  std::string scratch;
  const std::string_view value = ReadProfileView(section, key, scratch);
  if (value.data() != scratch.data()) return std::string(value);
  scratch.resize(value.size());  // the converted text runs past the cut
  return scratch;
}

// Integers: the first 29 characters, an optional sign, a lowercase base
// prefix, digits modulo 2^32 up to the first non-digit.
ProfileInteger ParseAnyProfileInt(std::string_view value) {
  // A value that short is all of its first 29 characters.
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
  const size_t firstDigit = i;
  uint32_t result = 0;
  uint64_t magnitude = 0;  // saturated, to tell a number that wrapped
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
    magnitude = std::min<uint64_t>(magnitude * base + digit, uint64_t{1} << 40);
  }
  if (negative) result = 0u - result;
  const uint64_t largest = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  return {static_cast<int32_t>(result), i > firstDigit && i == value.size(), magnitude <= largest};
}

namespace {

int32_t IntegerOf(std::string_view value, int32_t defaultValue, std::string* text) {
  if (text) text->assign(value);
  if (value.empty()) return defaultValue;
  return ParseProfileInt(value).value;
}

}  // namespace

int32_t DescriptionFile::ReadProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                                        std::string* text) const {
  std::string scratch;
  Cursor cursor;
  return IntegerOf(ValueView(FindEntry(section, key, cursor), scratch), defaultValue, text);
}

int32_t DescriptionFile::Reader::Int(std::string_view section, std::string_view key, int32_t defaultValue,
                                     std::string* text) {
  return IntegerOf(file.ValueView(file.FindEntry(section, key, cursor), scratch), defaultValue, text);
}

// Texts: a decoded file keeps every character, cut where its GBK form is.
std::u16string DescriptionFile::ReadProfileText(std::string_view section, std::string_view key) const {
  if (encoding == Encoding::kGbk) return AnsiToWide(ReadProfileString(section, key));
  Cursor cursor;
  const Entry* entry = FindEntry(section, key, cursor);
  if (!entry) return std::u16string();
  const std::u16string_view value = std::u16string_view(units).substr(entry->value.offset, entry->value.length);
  size_t gbkBytes = 0, keep = 0;
  for (; keep < value.size(); ++keep) {
    const size_t next = gbkBytes + static_cast<size_t>(GbkLength(value[keep]));
    if (next > kMaxValueBytes) break;
    gbkBytes = next;
  }
  std::u16string text(value.substr(0, keep));
  if (keep < value.size()) {
    // A cut inside a GBK pair leaves its lead byte, which reads as '?', as
    // in a GBK file; so does a cut between the halves of a surrogate pair
    // (its GBK form is "??").
    if (gbkBytes < kMaxValueBytes) {
      text.push_back(u'?');
    } else if (keep > 0 && IsHighSurrogate(value[keep - 1]) && IsLowSurrogate(value[keep])) {
      text.back() = u'?';
    }
  }
  return text;
}

// Entries hold no line; counting line ends as they come gives each its line.
template <typename Start, typename F>
void DescriptionFile::WalkEntries(Start&& start, F&& f) const {
  size_t counted = 0;
  uint32_t line = 1;
  const auto walk = [&](auto text) {
    for (uint32_t s = 0; s < index.Sections().size(); ++s) {
      start(s);
      index.ForEachEntry(
          text, s, [&](const Entry& entry, bool hasEquals, bool repeated, const wave_keys::Parts* waveKey) {
            line += LineEnds(text, counted, entry.key.offset);
            // A key and its value stand on one line: only what lies
            // between entries is looked at for line ends.
            counted = std::max(entry.key.offset + entry.key.length, entry.value.offset + entry.value.length);
            f(FileLine(line), entry, hasEquals, repeated, waveKey);
          });
    }
  };
  if (encoding == Encoding::kGbk) {
    walk(gbk);
  } else {
    walk(std::u16string_view(units));
  }
}

std::vector<DescriptionFile::SectionView> DescriptionFile::Sections() const {
  const std::vector<DescriptionIndex::Section>& sections = index.Sections();
  std::vector<SectionView> out;
  out.reserve(sections.size());
  std::string scratch;
  WalkEntries(
      [&](uint32_t s) {
        const DescriptionIndex::Section& section = sections[s];
        out.push_back(
            SectionView{std::string(SpanView(section.name, kNoLimit, scratch)), section.line, section.shadowed, {}});
      },
      [&](uint32_t line, const Entry& entry, bool hasEquals, bool, const wave_keys::Parts*) {
        bool cut = false;
        std::string value(SpanView(entry.value, kMaxValueBytes, scratch, &cut));
        out.back().entries.push_back(
            EntryView{std::string(SpanView(entry.key, kNoLimit, scratch)), std::move(value), line, hasEquals, cut});
      });
  return out;
}

void DescriptionFile::ForEachEntry(const std::function<void(const SectionAt&)>& section,
                                   const std::function<void(const EntryAt&)>& entry) const {
  const std::vector<DescriptionIndex::Section>& sections = index.Sections();
  std::string nameScratch, keyScratch, valueScratch;
  uint32_t current = 0;
  WalkEntries(
      [&](uint32_t s) {
        current = s;
        const DescriptionIndex::Section& header = sections[s];
        section(SectionAt{s, SpanView(header.name, kNoLimit, nameScratch), header.line, header.shadowed});
      },
      [&](uint32_t line, const Entry& e, bool hasEquals, bool repeated, const wave_keys::Parts* waveKey) {
        EntryAt at{current, SpanView(e.key, kNoLimit, keyScratch), {}, line, hasEquals, false, repeated, waveKey};
        at.value = SpanView(e.value, kMaxValueBytes, valueScratch, &at.valueCut);
        entry(at);
      });
}

std::optional<uint32_t> DescriptionFile::LineOf(std::string_view section, std::string_view key) const {
  Cursor cursor;
  if (const Entry* entry = FindEntry(section, key, cursor)) {
    // Counted from the top: this answers one question, for a report.
    return FileLine(1 + (encoding == Encoding::kGbk ? LineEnds(gbk, 0, entry->key.offset)
                                                    : LineEnds(std::u16string_view(units), 0, entry->key.offset)));
  }
  const uint32_t found = FindSection(section);
  // Section 0 holds the entries before the first header, which has no line.
  if (found != DescriptionIndex::kNone && found != 0) return index.Sections()[found].line;
  return std::nullopt;
}

bool MatchesWord(std::string_view value, std::string_view word) { return !value.empty() && value == word; }
