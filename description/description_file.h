// A description file read once into an index that answers every profile read.
//
// The rules are those of the Windows profile functions on code page 936, with
// a few deliberate improvements (UTF-8 without a mark, no swallowed lines, an
// exact cut at 20479 bytes). Section and key names compare as text, ASCII
// letters case-insensitively; the first section of a name and the first
// entry of a key win.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/description_index.h"
#include "platform/read_file.h"

class DescriptionFile {
 public:
  // Longest value a read returns, in GBK bytes.
  static constexpr size_t kMaxValueBytes = 20479;

  enum class Encoding { kGbk, kUtf8, kUtf16LE, kUtf16BE };

  // Reads the file at `path` (bytes as typed). Anything but a readable regular
  // file reads as an empty description.
  static DescriptionFile Open(const std::string& path);
  // kGeneralOnly finds every key through the general index, to check the
  // index's fast paths against it; every answer is the same.
  enum class Lookup { kWithFastPaths, kGeneralOnly };
  static DescriptionFile FromBytes(std::string_view bytes, Lookup lookup = Lookup::kWithFastPaths);
  static DescriptionFile FromBytes(FileBytes bytes, Lookup lookup = Lookup::kWithFastPaths);

  // Lines kept from a file read in chunks (description_stream.h), already
  // decoded and with lone lead bytes read: GBK text, or the UTF-16 of a
  // decoded file. `lines[i]` is the line that line i + 1 stood on in the file.
  static DescriptionFile FromKeptLines(std::string gbk, std::vector<uint32_t> lines);
  static DescriptionFile FromKeptLines(Encoding encoding, std::u16string units, std::vector<uint32_t> lines);

  DescriptionFile(DescriptionFile&&) = default;
  DescriptionFile& operator=(DescriptionFile&&) = default;

  // Reads share nothing: any number of threads may read one file at once.

  // Section and key are GBK. Absent and empty read alike: "".
  std::string ReadProfileString(std::string_view section, std::string_view key) const;
  // The same value without a copy, for readers of many keys: a view of the
  // file when it is GBK, else of `scratch`.
  std::string_view ReadProfileView(std::string_view section, std::string_view key, std::string& scratch) const;
  // `text`, when given, gets the value the integer was read from, as
  // ReadProfileString gives it, from the same lookup.
  int32_t ReadProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                         std::string* text = nullptr) const;

  // A reader of many keys in about file order (the wave list): it keeps
  // where its last read went, and finds the next key without hashing it.
  // Each thread its own; it reads what the file's own reads give.
  class Reader {
   public:
    explicit Reader(const DescriptionFile& read) : file(read) {}
    // ReadProfileView; the view lasts until the next read.
    std::string_view View(std::string_view section, std::string_view key);
    // ReadProfileInt.
    int32_t Int(std::string_view section, std::string_view key, int32_t defaultValue, std::string* text = nullptr);

   private:
    const DescriptionFile& file;
    DescriptionIndex::Cursor cursor;
    std::string scratch;
  };

  // The value as UTF-16. A GBK file gives AnsiToWide of the string read; a
  // UTF-8 or UTF-16 file keeps every character, cut where its GBK form is cut
  // (a pair cut in half, GBK or surrogate, reads as one '?').
  std::u16string ReadProfileText(std::string_view section, std::string_view key) const;

  Encoding GetEncoding() const { return encoding; }
  // The whole text as this file reads it, decoded: a GBK lead byte without
  // its second byte is '?'. For showing the file; reads never need it.
  std::u16string Text() const;
  // Entries the single pass saw; no reader collects more things than that.
  size_t EntryCount() const { return index.EntryCount(); }

  // The line of the entry a read would find, else of its section's header.
  std::optional<uint32_t> LineOf(std::string_view section, std::string_view key) const;

  // What the single pass saw, for tools that report on the file.
  struct EntryView {
    std::string key;    // GBK
    std::string value;  // GBK, as a read returns it
    uint32_t line;      // 1-based
    bool hasEquals;
    bool valueCut;  // longer than a read returns
  };
  struct SectionView {
    std::string name;  // GBK
    uint32_t line;     // 0 for the entries before the first header
    bool shadowed;     // a section of the same name came earlier
    std::vector<EntryView> entries;
  };
  std::vector<SectionView> Sections() const;

  // The same walk without copies, for files too large to hold twice: the
  // views last until the next call.
  struct SectionAt {
    uint32_t index;         // 0 for the entries before the first header
    std::string_view name;  // GBK
    uint32_t line;
    bool shadowed;
  };
  struct EntryAt {
    uint32_t section;             // SectionAt::index
    std::string_view key, value;  // GBK; the value as a read returns it
    uint32_t line;
    bool hasEquals;
    bool valueCut;
    bool repeated;  // an earlier entry of its section has the key, so no read finds this one
    // A zombie's type or row key of the wave section, already taken apart;
    // null does not mean it is none (FindKeyAt tells).
    const wave_keys::Parts* waveKey = nullptr;
  };
  void ForEachEntry(const std::function<void(const SectionAt&)>& section,
                    const std::function<void(const EntryAt&)>& entry) const;

 private:
  using Span = DescriptionIndex::Span;
  using Entry = DescriptionIndex::Entry;
  using Cursor = DescriptionIndex::Cursor;

  DescriptionFile() = default;
  // The file's line of a line of the text.
  uint32_t FileLine(uint32_t line) const { return line >= 1 && line <= lineMap.size() ? lineMap[line - 1] : line; }
  template <typename Char>
  void Parse(std::basic_string_view<Char> text, Lookup lookup);
  // Inline in every read: most reads are the wave reader's next key.
  [[gnu::always_inline]] const Entry* FindEntry(std::string_view section, std::string_view key, Cursor& cursor) const;
  [[gnu::noinline]] const Entry* FindRepairedEntry(std::string_view section, std::string_view key,
                                                   Cursor& cursor) const;
  [[gnu::noinline]] const Entry* FindDecodedEntry(std::string_view section, std::string_view key, Cursor& cursor) const;
  uint32_t FindSection(std::string_view section) const;
  static constexpr size_t kNoLimit = UINT32_MAX;
  // The GBK bytes of a span, at most `limit` of them: a view of the file
  // when it is GBK, else of `scratch`, which holds the converted text.
  std::string_view SpanView(Span span, size_t limit, std::string& scratch, bool* cut = nullptr) const;
  [[gnu::noinline]] std::string_view ConvertedSpanView(Span span, size_t limit, std::string& scratch, bool* cut) const;
  std::string_view ValueView(const Entry* entry, std::string& scratch) const;
  // Calls `f(line, entry, hasEquals, repeated, waveKey)` for every entry,
  // section after section, and `start(s)` before section s's.
  template <typename Start, typename F>
  void WalkEntries(Start&& start, F&& f) const;

  Encoding encoding = Encoding::kGbk;
  FileBytes storage;     // the file's bytes, when it is GBK
  std::string_view gbk;  // view of `storage`
  std::u16string units;  // the decoded text, when it is UTF-8 or UTF-16
  DescriptionIndex index;
  std::vector<uint32_t> lineMap;  // for kept lines: the file's line of each line
};

// How ReadProfileInt reads a value that is not empty. A value reads as
// written when the number took every byte of it and fits 32 bits.
struct ProfileInteger {
  int32_t value;
  bool whole;  // every byte is part of the number
  bool fits;   // the number is within int32_t, so nothing wrapped
};
// Any value, by the general walk; ParseProfileInt takes the plain ones first.
ProfileInteger ParseAnyProfileInt(std::string_view value);
inline ProfileInteger ParseProfileInt(std::string_view value) {
  // Plain decimal of up to nine digits, as levels write rows and counts:
  // the same number the general walk gives, without it (and small enough
  // to be inlined in every read).
  if (!value.empty() && value.size() <= 9) {
    uint32_t plain = 0;
    size_t i = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
      plain = plain * 10 + static_cast<uint32_t>(value[i] - '0');
    if (i == value.size()) return {static_cast<int32_t>(plain), true, true};
  }
  return ParseAnyProfileInt(value);
}

// Whether a value must be written in quotes to read back as itself: reading
// takes away blanks at its ends and one pair of quotes around it.
bool ValueNeedsQuotes(std::u16string_view value);

// True when the value is exactly the word's bytes; the empty value matches nothing.
bool MatchesWord(std::string_view value, std::string_view word);
