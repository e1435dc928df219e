// Where a description's sections and entries stand, and the index that finds
// the entry a read asks for without walking the file. It answers exactly as
// a plain search in file order would: the first section of a name, in it the
// first entry of a key, names compared with FoldedEqual.
//
// The text is the file's own (GBK bytes, or the UTF-16 of a decoded file);
// the index keeps offsets into it, never a pointer, and every call gets it.
//
// Keys of a known shape take a fast path (description_index_wave_keys.h)
// that answers as the general index would; `Start` can turn it off, to
// check the one against the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/description_index_wave_keys.h"
#include "description/line_scan.h"
#include "description/name_folding.h"

class DescriptionIndex {
 public:
  struct Span {
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  struct Entry {
    Span key;
    Span value;
    uint32_t tag;  // high half of the key's hash, when its section is visible
  };
  struct Section {
    Span name;
    uint32_t line;
    uint32_t firstEntry;  // in `entries`; the wave section's wave keys are in `waveKeys`
    uint32_t entryCount;
    bool shadowed;  // a section of the same name came earlier
  };
  static constexpr uint32_t kNone = UINT32_MAX;

  // Building, in file order. Section 0 holds the entries before the first
  // header; `Finish` ends the building.
  template <typename Char>
  void Start(std::basic_string_view<Char> text, bool fastPaths = true);
  template <typename Char>
  void AddSection(std::basic_string_view<Char> text, Span name, uint32_t line);
  template <typename Char>
  void AddEntry(std::basic_string_view<Char> text, Span key, Span value, bool hasEquals) {
    Section& section = sections.back();
    if (sections.size() - 1 == waveSection) {
      const uint32_t number = WaveKeyTable::Number(text.substr(key.offset, key.length));
      if (number != WaveKeyTable::kNone) {
        const Span held = hasEquals ? value : Span{key.offset, 0};
        waveKeys.Add(WaveKeyTable::Record{number, key.offset, held.offset, held.length});
        return;
      }
    }
    ++section.entryCount;
    // Hashed while the key is at hand; a shadowed section is never searched.
    const uint32_t tag =
        section.shadowed
            ? 0
            : static_cast<uint32_t>(FoldedHash(text.substr(key.offset, key.length), sections.size()) >> 32);
    entries.push_back(Entry{key, value, tag});
    entryFlags.push_back(hasEquals ? kHasEquals : 0);
  }
  template <typename Char>
  void Finish(std::basic_string_view<Char> text);

  static constexpr size_t kNotTaken = SIZE_MAX;
  // A line the fast path reads whole, without the general walk: a known key
  // from `begin` (the line's start) right up to the first '=', and no NUL on
  // the line. Adds its entry, its value as `valueSpan(begin, end)` gives it,
  // and returns the line's end; else kNotTaken.
  template <typename Char, typename ValueSpan>
  size_t TakeKnownLine(std::basic_string_view<Char> text, size_t begin, ValueSpan&& valueSpan) {
    if (sections.size() - 1 != waveSection) return kNotTaken;
    size_t keyEnd;
    const uint32_t number = WaveKeyTable::NumberBeforeEquals(text, begin, keyEnd, &lastWavePart);
    if (number == WaveKeyTable::kNone) return kNotTaken;
    const size_t end = NextLineEndOrNul(text, keyEnd + 1);
    if (end < text.size() && text[end] == Char(0)) return kNotTaken;
    const Span value = valueSpan(keyEnd + 1, end);
    waveKeys.Add(WaveKeyTable::Record{number, static_cast<uint32_t>(begin), value.offset, value.length});
    return end;
  }

  // Where one reader's last lookups went, so that a reader walking the file
  // in order finds each key without hashing it. Only a cache: every answer
  // is the index's. The caller owns it, so const lookups share nothing and
  // readers on several threads each keep their own.
  struct Cursor {
    std::string sectionName;  // GBK, as last asked for
    bool hasSection = false;
    uint32_t section = kNone;  // the section of that name
    uint32_t nextEntry = 0;    // the general entry after the last found
    size_t nextWaveKey = 0;    // the fast path's record after the last found
    Entry found{};             // what Find gives for an entry of the fast path
  };

  // Names are GBK. The first section of that name, else kNone.
  template <typename Char>
  uint32_t FindSection(std::basic_string_view<Char> text, std::string_view section) const;
  // The entry a read of that section and key finds, else null; valid until
  // the next call with `cursor`.
  template <typename Char>
  const Entry* Find(std::basic_string_view<Char> text, std::string_view section, std::string_view key,
                    Cursor& cursor) const {
    // The wave reader's next key, at hand: the same section as last time,
    // and the bytes of the entry after the last found.
    if (cursor.section == waveSection && cursor.section != kNone && SameBytes(section, cursor.sectionName)) {
      const WaveKeyTable::Record* guess = waveKeys.Guess(cursor.nextWaveKey);
      if (guess && IsKeyOf(text, *guess, key)) {
        ++cursor.nextWaveKey;
        return FoundInTable(*guess, cursor);
      }
    }
    return FindAnywhere(text, section, key, cursor);
  }

  const std::vector<Section>& Sections() const { return sections; }
  size_t EntryCount() const { return entries.size() + waveKeys.Size(); }
  // Calls `f(entry, hasEquals, repeated, waveKey)` for each entry of a
  // section, in file order; `repeated`: an earlier entry of its section (a
  // visible one) has the key, so no read finds this one; `waveKey`: a
  // zombie's key the fast path took apart, else null.
  template <typename Char, typename F>
  void ForEachEntry(std::basic_string_view<Char> text, uint32_t section, F&& f) const;

 private:
  enum : uint8_t { kHasEquals = 1, kRepeatedKey = 2 };  // kRepeatedKey: an earlier entry has the key

  // Whether `key` (GBK) is the key of `r`: the same bytes, or in a decoded
  // file, whose keys are UTF-16, the same number but for the length (keys
  // of this shape are the same when their numbers are).
  template <typename Char>
  static bool IsKeyOf(std::basic_string_view<Char> text, const WaveKeyTable::Record& r, std::string_view key) {
    if constexpr (sizeof(Char) == 1) {
      return WaveKeyTable::KeyLength(r.number) == key.size() && SameBytes(text.substr(r.keyOffset, key.size()), key);
    } else {
      const uint32_t asked = WaveKeyTable::Number(key);
      return asked != WaveKeyTable::kNone && asked >> 5 == r.number >> 5;
    }
  }
  template <typename Char>
  const Entry* FindAnywhere(std::basic_string_view<Char> text, std::string_view section, std::string_view key,
                            Cursor& cursor) const;
  static const Entry* FoundInTable(const WaveKeyTable::Record& r, Cursor& cursor) {
    cursor.found.key = Span{r.keyOffset, WaveKeyTable::KeyLength(r.number)};
    cursor.found.value = Span{r.valueOffset, r.valueLength};
    return &cursor.found;
  }
  void PlaceSection(uint64_t hash, size_t index);
  // The visible section of that name and hash in the table, else kNone.
  template <typename Char>
  uint32_t SectionNamed(std::basic_string_view<Char> text, std::basic_string_view<Char> name, uint64_t hash) const;

  std::vector<Section> sections;
  std::vector<Entry> entries;
  std::vector<uint8_t> entryFlags;     // beside `entries`, to keep those small
  std::vector<uint64_t> sectionSlots;  // open addressing: hash tag << 32 | section index + 1; 0 = free
  // Tag << 32 | entry, grouped in buckets by the tag's top bits, in file
  // order within a bucket; bucket b spans [bucketStarts[b], bucketStarts[b + 1]).
  std::vector<uint64_t> entryIndex;
  std::vector<uint32_t> bucketStarts;
  unsigned bucketShift = 31;  // a tag's bucket is tag >> bucketShift

  bool fastPaths = true;
  uint32_t waveSection = kNone;      // the visible wave section, when the fast path is on
  WaveKeyTable waveKeys;             // the entries of the known keys, not in `entries`
  wave_keys::WavePart lastWavePart;  // while building
};

template <typename Char, typename F>
void DescriptionIndex::ForEachEntry([[maybe_unused]] std::basic_string_view<Char> text, uint32_t section, F&& f) const {
  const Section& s = sections[section];
  const auto general = [&](uint32_t e) {
    f(entries[e], (entryFlags[e] & kHasEquals) != 0, (entryFlags[e] & kRepeatedKey) != 0,
      static_cast<const wave_keys::Parts*>(nullptr));
  };
  if (section != waveSection) {
    for (uint32_t e = s.firstEntry; e < s.firstEntry + s.entryCount; ++e) general(e);
    return;
  }
  // The two kinds merged by where they stand.
  uint32_t e = s.firstEntry;
  const uint32_t end = s.firstEntry + s.entryCount;
  waveKeys.ForEachInFileOrder([&](const WaveKeyTable::Record& r, bool repeated) {
    for (; e < end && entries[e].key.offset < r.keyOffset; ++e) general(e);
    const uint32_t keyLength = WaveKeyTable::KeyLength(r.number);
    const wave_keys::Parts parts = WaveKeyTable::PartsOf(r.number);
    f(Entry{Span{r.keyOffset, keyLength}, Span{r.valueOffset, r.valueLength}, 0}, r.HasEquals(), repeated, &parts);
  });
  for (; e < end; ++e) general(e);
}
