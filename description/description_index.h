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
    uint32_t firstEntry;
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
    ++section.entryCount;
    if (sections.size() - 1 == waveSection) {
      const uint32_t number = WaveKeyTable::Number(text.substr(key.offset, key.length));
      if (number != WaveKeyTable::kNone) {
        waveKeys.Add(number, static_cast<uint32_t>(entries.size()));
        entries.push_back(Entry{key, value, 0});
        entryFlags.push_back(hasEquals ? kHasEquals | kInTable : kInTable);
        return;
      }
    }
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

  // Names are GBK. The first section of that name, else kNone.
  template <typename Char>
  uint32_t FindSection(std::basic_string_view<Char> text, std::string_view section) const;
  // The entry a read of that section and key finds, else null.
  template <typename Char>
  const Entry* Find(std::basic_string_view<Char> text, std::string_view section, std::string_view key) const;

  const std::vector<Section>& Sections() const { return sections; }
  const std::vector<Entry>& Entries() const { return entries; }
  bool HasEquals(uint32_t entry) const { return (entryFlags[entry] & kHasEquals) != 0; }
  bool IsRepeated(uint32_t entry) const { return (entryFlags[entry] & kRepeatedKey) != 0; }

 private:
  // kRepeatedKey: an earlier entry has the key; kInTable: in `waveKeys`, not in `entryIndex`
  enum : uint8_t { kHasEquals = 1, kRepeatedKey = 2, kInTable = 4 };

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
  uint32_t waveSection = kNone;  // the visible wave section, when the fast path is on
  WaveKeyTable waveKeys;

  // Where the last lookups went, so that a reader walking the file in order
  // finds each key without hashing it. Only a cache: every answer is the
  // index's.
  mutable std::optional<std::string> lastSectionName;
  mutable uint32_t lastSection = kNone;
  mutable uint32_t nextGuess = 0;
};
