#include "description/description_stream.h"

#include <algorithm>
#include <cstring>

#include "description/format_rules.h"
#include "description/keys.h"
#include "description/line_scan.h"
#include "description/line_syntax.h"
#include "description/name_folding.h"
#include "text/cp936.h"
#include "text/path_quotes.h"
#include "text/unicode.h"

namespace {

constexpr size_t kHeadBytes = 64;

// A name as a text of each kind holds it.
struct Name {
  std::string_view gbk;
  std::u16string utf16;
  template <typename Char>
  std::basic_string_view<Char> As() const {
    if constexpr (sizeof(Char) == 1) {
      return gbk;
    } else {
      return utf16;
    }
  }
};

// The sections a reader reads, in the order of SectionRules().
const std::vector<Name>& SectionNames() {
  static const std::vector<Name> names = [] {
    std::vector<Name> out;
    for (const SectionRule& section : SectionRules()) out.push_back(Name{section.name, AnsiToWide(section.name)});
    return out;
  }();
  return names;
}

int WaveSection() {
  static const int wave = [] {
    for (size_t s = 0; s < SectionNames().size(); ++s)
      if (SectionNames()[s].gbk == keys::kWaveInformation) return static_cast<int>(s);
    return -1;
  }();
  return wave;
}

// The keys the section readers ask for, but the wave keys.
struct ReadKey {
  int section;
  Name name;
};
const std::vector<ReadKey>& ReadKeys() {
  static const std::vector<ReadKey> keys = [] {
    std::vector<ReadKey> out;
    for (const KeyRule& rule : KeyRules()) {
      if (rule.kind == KeyKind::kWaveZombieType || rule.kind == KeyKind::kWaveZombieRow) continue;
      for (size_t s = 0; s < SectionNames().size(); ++s)
        if (rule.section == SectionNames()[s].gbk)
          out.push_back(ReadKey{static_cast<int>(s), Name{rule.key, AnsiToWide(rule.key)}});
    }
    return out;
  }();
  return keys;
}

bool AllAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

template <typename Char>
size_t CharLength(std::basic_string_view<Char> text, size_t i) {
  if constexpr (sizeof(Char) == 1) {
    return GbkCharLength(text, i);
  } else {
    return 1;
  }
}

}  // namespace

DescriptionStream::DescriptionStream(size_t readBytes, Keeping keeping)
    : chunkBytes(std::max<size_t>(readBytes, 1)), everyLine(keeping == Keeping::kEveryLine) {}

void DescriptionStream::Begin(uint64_t size) {
  // Asked for again in the encoding the last read found; anything else is a
  // read of a file that may have changed meanwhile.
  if (!readAgain) mode = Mode::kStart;
  readAgain = false;
  stopped = false;
  carried = searched = 0;
  waveSection = WaveSection();
  taken = 0;
  head.clear();
  line = 1;
  section = -1;
  sectionSeen.assign(SectionNames().size(), false);
  keyKept.assign(ReadKeys().size(), false);
  waves.Reset(size);
  if (everyLine) notes.emplace();
  keptGbk.clear();
  keptUnits.clear();
  keptLines.clear();
  kept.reset();
}

std::span<char> DescriptionStream::Space() {
  // Zombies out of order send lint to the whole file: the rest is not wanted.
  if (notes && (!notes->InOrder() || waves.KeptAside())) {
    stopped = true;
    return {};
  }
  if (raw.size() < carried + chunkBytes) raw.resize(carried + chunkBytes);
  return {raw.data() + carried, chunkBytes};
}

bool DescriptionStream::Took(size_t count) {
  if (taken < kHeadBytes)
    head.append(raw.data() + carried, static_cast<size_t>(std::min<uint64_t>(count, kHeadBytes - taken)));
  taken += count;
  carried += count;
  if (mode == Mode::kStart && !DecideMark(false)) return true;
  return TakeLines(CompleteLines());
}

bool DescriptionStream::End() {
  if (mode == Mode::kStart) DecideMark(true);
  // A last byte of UTF-16 without its pair is no character; a read that
  // stopped early leaves lines unfinished.
  if (!stopped && !TakeLines(Wide() ? carried & ~size_t{1} : carried)) return false;
  carried = 0;
  DescriptionFile::Encoding encoding = DescriptionFile::Encoding::kGbk;
  if (mode == Mode::kUtf8 || mode == Mode::kUtf8Mark) encoding = DescriptionFile::Encoding::kUtf8;
  if (mode == Mode::kUtf16LE) encoding = DescriptionFile::Encoding::kUtf16LE;
  if (mode == Mode::kUtf16BE) encoding = DescriptionFile::Encoding::kUtf16BE;
  kept.emplace(encoding == DescriptionFile::Encoding::kGbk
                   ? DescriptionFile::FromKeptLines(std::move(keptGbk), std::move(keptLines))
                   : DescriptionFile::FromKeptLines(encoding, std::move(keptUnits), std::move(keptLines)));
  return true;
}

// A byte-order mark, as DescriptionFile::FromBytes tells it.
bool DescriptionStream::DecideMark(bool atEnd) {
  const std::string_view start(raw.data(), carried);
  size_t mark = 0;
  if (start.starts_with("\xFF\xFE")) {
    mode = Mode::kUtf16LE;
    mark = 2;
  } else if (start.starts_with("\xFE\xFF")) {
    mode = Mode::kUtf16BE;
    mark = 2;
  } else if (start.starts_with("\xEF\xBB\xBF")) {
    mode = Mode::kUtf8Mark;
    mark = 3;
  } else if (!atEnd && (std::string_view("\xEF\xBB").starts_with(start) || start == "\xFF" || start == "\xFE")) {
    return false;  // the start of a mark, perhaps
  } else {
    mode = Mode::kAscii;
  }
  if (mark > 0) std::memmove(raw.data(), raw.data() + mark, carried - mark);
  carried -= mark;
  return true;
}

// Where the lines end that are whole in raw[0, carried): after the last line
// end, but a CR at the very end, which an LF may follow.
size_t DescriptionStream::CompleteLines() {
  const size_t width = Wide() ? 2 : 1, count = carried / width;
  for (size_t k = count; k-- > searched;) {
    const char16_t c = Wide() ? Unit(k) : static_cast<unsigned char>(raw[k]);
    if (c == u'\n' || (c == u'\r' && k + 1 < count)) return (k + 1) * width;
  }
  // A line longer than a chunk: what was looked at is not looked at again.
  searched = count > 0 ? count - 1 : 0;
  return 0;
}

bool DescriptionStream::TakeLines(size_t end) {
  if (end == 0) return true;  // no line is whole yet
  const std::string_view bytes(raw.data(), end);
  std::optional<std::u16string> decoded;
  if (mode == Mode::kAscii && !AllAscii(bytes)) {
    // The first bytes past ASCII tell: UTF-8 when the file is UTF-8 as far
    // as it goes. The ASCII lines before hold no section a reader reads, so
    // nothing taken from them changes.
    decoded = DecodeUtf8Strict(bytes);
    mode = decoded ? Mode::kUtf8 : Mode::kGbk;
    // Lines kept so far are ASCII, the same in either text.
    if (decoded) {
      keptUnits.assign(keptGbk.begin(), keptGbk.end());
      keptGbk.clear();
    }
  } else if (mode == Mode::kUtf8) {
    decoded = DecodeUtf8Strict(bytes);
  }
  switch (mode) {
    case Mode::kStart:
    case Mode::kAscii:
    case Mode::kGbk:
      Lines(bytes);
      break;
    case Mode::kUtf8: {
      if (!decoded) {
        // Not UTF-8 after all: GBK from the start.
        mode = Mode::kGbk;
        readAgain = true;
        return false;
      }
      units = std::move(*decoded);
      Lines(std::u16string_view(units));
      break;
    }
    case Mode::kUtf8Mark:
      units = DecodeUtf8Lenient(bytes);
      Lines(std::u16string_view(units));
      break;
    case Mode::kUtf16LE:
    case Mode::kUtf16BE:
      units.resize(end / 2);
      for (size_t k = 0; k < units.size(); ++k) units[k] = Unit(k);
      Lines(std::u16string_view(units));
      break;
  }
  std::memmove(raw.data(), raw.data() + end, carried - end);
  carried -= end;
  searched = 0;
  return true;
}

// Lines by the rules of line_syntax.h, as DescriptionFile::Parse reads them.
template <typename Char>
void DescriptionStream::Lines(std::basic_string_view<Char> text) {
  // The wave part a key is compared with lies in this text only.
  lastWavePart = {};
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    if (section == waveSection) {
      i = WaveLines(text, i);
      if (i == n) break;
    }
    const LineLayout layout = ScanLine(text, i);
    const size_t end = layout.end;
    const line_syntax::Line parts =
        line_syntax::ReadLine(text, i, layout, [](auto t, size_t k) { return CharLength(t, k); });
    const auto view = [&](line_syntax::Span s) { return text.substr(s.begin, s.end - s.begin); };
    if (parts.kind == line_syntax::Line::Kind::kSection) {
      Header(text, i, end, view(parts.name));
    } else if (parts.kind == line_syntax::Line::Kind::kEntry) {
      Entry(text, i, end, view(parts.name), view(parts.value));
    }
    if (end == n) break;
    i = end + line_syntax::LineEndLength(text, end);
    ++line;
  }
}

// Most lines of a large file, read straight one after another: in the wave
// section, a zombie's key right up to the '=' and no NUL on the line. Stops
// at the start of the first line that is not one (or at the text's end).
template <typename Char>
size_t DescriptionStream::WaveLines(std::basic_string_view<Char> text, size_t i) {
  using W = wave_keys::Words<Char>;
  using View = std::basic_string_view<Char>;
  // Views made straight from the text, which holds them all (substr would
  // check each against it).
  const Char* const p = text.data();
  const size_t n = text.size();
  while (i < n && p[i] == W::prefix[0]) {
    View rest(p + i, n - i);
    wave_keys::Parts parts;
    if (!wave_keys::TakeKey<WaveCompile::kWaveLimit, WaveCompile::kZombieLimit>(rest, parts, &lastWavePart) ||
        rest.empty() || rest[0] != Char('='))
      break;
    const size_t valueBegin = n - rest.size() + 1;
    const size_t lineEnd = NextLineEndOrNul(text, valueBegin);
    if (lineEnd != n && p[lineEnd] == Char(0)) break;
    const line_syntax::Span value = line_syntax::Value(text, valueBegin, lineEnd);
    WaveEntryFound(parts, View(p + i, valueBegin - 1 - i), View(p + value.begin, value.end - value.begin));
    if (lineEnd == n) return n;
    i = lineEnd + line_syntax::LineEndLength(text, lineEnd);
    ++line;
  }
  return i;
}

// The first section of each name a reader reads is the one it finds; the
// lines of any other section are read by no one.
template <typename Char>
void DescriptionStream::Header(std::basic_string_view<Char> text, size_t begin, size_t end,
                               std::basic_string_view<Char> name) {
  section = -1;
  for (size_t s = 0; s < SectionNames().size(); ++s) {
    if (!FoldedEqual(name, SectionNames()[s].As<Char>())) continue;
    if (!sectionSeen[s]) {
      sectionSeen[s] = true;
      section = static_cast<int>(s);
      Keep(text, begin, end);
      return;
    }
    break;
  }
  if (everyLine) Keep(text, begin, end);
}

template <typename Char>
void DescriptionStream::Entry(std::basic_string_view<Char> text, size_t begin, size_t end,
                              std::basic_string_view<Char> key, std::basic_string_view<Char> value) {
  if (section == waveSection && section >= 0) {
    wave_keys::Parts parts;
    if (wave_keys::ParseKey<WaveCompile::kWaveLimit, WaveCompile::kZombieLimit>(key, parts)) {
      WaveEntryFound(parts, key, value);
      return;
    }
  }
  // A reader finds the first entry of its key; the rest are read by no one.
  const std::vector<ReadKey>& readKeys = ReadKeys();
  for (size_t k = 0; section >= 0 && k < readKeys.size(); ++k) {
    if (readKeys[k].section != section || !FoldedEqual(key, readKeys[k].name.As<Char>())) continue;
    if (!keyKept[k]) {
      keyKept[k] = true;
      Keep(text, begin, end);
      return;
    }
    break;
  }
  if (everyLine) Keep(text, begin, end);
}

template <typename Char>
void DescriptionStream::Keep(std::basic_string_view<Char> text, size_t begin, size_t end) {
  if constexpr (sizeof(Char) == 1) {
    const size_t start = keptGbk.size();
    keptGbk.append(text.substr(begin, end - begin)).push_back('\n');
    ReplaceLoneLeadBytes(keptGbk.data() + start, keptGbk.size() - start);
  } else {
    keptUnits.append(text.substr(begin, end - begin)).push_back(u'\n');
  }
  keptLines.push_back(line);
}

// The value as a read returns it: GBK, cut to its first kMaxValueBytes.
template <typename Char>
inline void DescriptionStream::WaveEntryFound(const wave_keys::Parts& parts, std::basic_string_view<Char> key,
                                              std::basic_string_view<Char> value) {
  constexpr size_t limit = DescriptionFile::kMaxValueBytes;
  std::string_view gbk;
  bool cut;
  if constexpr (sizeof(Char) == 1) {
    gbk = std::string_view(value.data(), std::min(value.size(), limit));
    cut = value.size() > limit;
  } else {
    // One unit past the limit is enough to know how the cut falls.
    scratch = WideToAnsi(value.substr(0, std::min(value.size(), limit + 1)));
    gbk = std::string_view(scratch).substr(0, limit);
    cut = scratch.size() > limit;
  }
  const size_t unknowns = notes ? waves.UnknownCount() : 0;
  waves.Add(static_cast<uint32_t>(parts.wave), static_cast<uint32_t>(parts.zombie), parts.row, gbk, line);
  if (notes) notes->Line(parts, key, value, gbk, cut, waves.UnknownCount() != unknowns, line);
}

std::optional<ReadFailure> StreamDescriptionFile(const std::string& path, DescriptionStream& into) {
  // Read again at most once for the encoding; a third time would be a fault here.
  for (int read = 0; read < 3; ++read) {
    if (auto failure = ReadRegularFileInChunks(path, into)) return failure;
    if (into.End()) return std::nullopt;
  }
  return ReadFailure::kOther;
}

void StreamTypedDescriptionPath(const std::string& path, DescriptionStream& into) {
  std::optional<ReadFailure> failure = StreamDescriptionFile(path, into);
  // A path dragged into a Windows console arrives in double quotes; one typed
  // with the Chinese input method may stand in “…” or ‘…’.
  if (failure)
    if (const auto inner = WithoutPathQuotes(path)) failure = StreamDescriptionFile(std::string(*inner), into);
  if (failure) StreamDescriptionBytes({}, into);
}

void StreamDescriptionBytes(std::string_view bytes, DescriptionStream& into) {
  // Read again at most once, for the encoding.
  for (int read = 0; read < 3; ++read) {
    into.Begin(bytes.size());
    bool again = false;
    for (size_t at = 0; at < bytes.size() && !again;) {
      const std::span<char> space = into.Space();
      if (space.empty()) break;
      const size_t count = std::min(space.size(), bytes.size() - at);
      std::memcpy(space.data(), bytes.data() + at, count);
      at += count;
      again = !into.Took(count);
    }
    if (!again && into.End()) return;
  }
}

std::optional<LocatedFailure> ReadDescriptionStream(DescriptionStream& streamed, DescribedLevel& level) {
  std::optional<uint32_t> waveLine;
  std::optional<StepFailure> failure = ReadDescription(streamed.Kept(), level, streamed.Waves(), waveLine);
  if (!failure) return std::nullopt;
  const std::optional<uint32_t> line = waveLine ? waveLine : streamed.Kept().LineOf(failure->section, failure->key);
  return LocatedFailure{std::move(*failure), line};
}
