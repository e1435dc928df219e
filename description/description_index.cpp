#include "description/description_index.h"

#include <algorithm>
#include <type_traits>

#include "description/keys.h"
#include "text/cp936.h"

namespace {

uint64_t Slot(uint64_t hash, size_t index) { return (hash & 0xFFFFFFFF00000000ull) | (index + 1); }
bool SameTag(uint64_t slot, uint64_t hash) { return (slot ^ hash) >> 32 == 0; }
uint32_t SlotIndex(uint64_t slot) { return static_cast<uint32_t>(slot) - 1; }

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

}  // namespace

template <typename Char>
void DescriptionIndex::Start(std::basic_string_view<Char> text, bool useFastPaths) {
  fastPaths = useFastPaths;
  // Lines of a level run to twenty bytes and more, so the entries seldom
  // outgrow this; what is never written costs no memory.
  entries.reserve(text.size() * sizeof(Char) / 20 + 16);
  entryFlags.reserve(text.size() * sizeof(Char) / 20 + 16);
  if (fastPaths) waveKeys.Reserve(text.size() * sizeof(Char) / 20 + 16);
  AddSection(text, Span{}, 0);  // the entries before the first header
}

template <typename Char>
void DescriptionIndex::AddSection(std::basic_string_view<Char> text, Span name, uint32_t line) {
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
    if (fastPaths && waveSection == kNone) {
      std::basic_string<Char> converted;
      if (FoldedEqual(view(name), AsText(keys::kWaveInformation, converted)))
        waveSection = static_cast<uint32_t>(sections.size() - 1);
    }
  }
}

template <typename Char>
uint32_t DescriptionIndex::SectionNamed(std::basic_string_view<Char> text, std::basic_string_view<Char> name,
                                        uint64_t hash) const {
  const size_t mask = sectionSlots.size() - 1;
  for (size_t slot = hash & mask; sectionSlots[slot] != 0; slot = (slot + 1) & mask) {
    const uint64_t held = sectionSlots[slot];
    const Span found = sections[SlotIndex(held)].name;
    if (SameTag(held, hash) && FoldedEqual(text.substr(found.offset, found.length), name)) return SlotIndex(held);
  }
  return kNone;
}

void DescriptionIndex::PlaceSection(uint64_t hash, size_t index) {
  const size_t mask = sectionSlots.size() - 1;
  size_t slot = hash & mask;
  while (sectionSlots[slot] != 0) slot = (slot + 1) & mask;
  sectionSlots[slot] = Slot(hash, index);
}

template <typename Char>
void DescriptionIndex::Finish(std::basic_string_view<Char> text) {
  const auto view = [&](Span s) { return text.substr(s.offset, s.length); };
  lastWavePart = {};
  waveKeys.Finish();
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
uint32_t DescriptionIndex::FindSection(std::basic_string_view<Char> text, std::string_view sectionName) const {
  std::basic_string<Char> converted;
  const std::basic_string_view<Char> name = AsText(sectionName, converted);
  return SectionNamed(text, name, FoldedHash(name, 0));
}

template <typename Char>
const DescriptionIndex::Entry* DescriptionIndex::FindAnywhere(std::basic_string_view<Char> text,
                                                              std::string_view sectionName, std::string_view keyName,
                                                              Cursor& cursor) const {
  std::basic_string<Char> converted;
  const std::basic_string_view<Char> keyView = AsText(keyName, converted);
  const auto view = [&](Span s) { return text.substr(s.offset, s.length); };

  // Readers ask for one section many times over.
  if (!cursor.hasSection || !SameBytes(sectionName, cursor.sectionName)) {
    cursor.sectionName.assign(sectionName);
    cursor.hasSection = true;
    cursor.section = FindSection(text, sectionName);
  }
  const uint32_t sectionIndex = cursor.section;
  if (sectionIndex == kNone) return nullptr;
  if (sectionIndex == waveSection) {
    // A key equal to the guess's has its number.
    if (const WaveKeyTable::Record* guess = waveKeys.Guess(cursor.nextWaveKey)) {
      const Span key{guess->keyOffset, WaveKeyTable::KeyLength(guess->number)};
      if (FoldedEqual(view(key), keyView)) {
        ++cursor.nextWaveKey;
        return FoundInTable(*guess, cursor);
      }
    }
    const uint32_t number = WaveKeyTable::Number(keyView);
    if (number != WaveKeyTable::kNone) {
      const WaveKeyTable::Record* record = waveKeys.Find(number, cursor.nextWaveKey);
      return record ? FoundInTable(*record, cursor) : nullptr;
    }
  }
  const Section& section = sections[sectionIndex];
  const uint32_t end = section.firstEntry + section.entryCount;

  // Readers ask for keys in about the order the file lists them: try the
  // entries after the last one found before hashing.
  for (uint32_t e = std::max(cursor.nextEntry, section.firstEntry); e < end && e < cursor.nextEntry + 2; ++e) {
    if (!(entryFlags[e] & kRepeatedKey) && FoldedEqual(view(entries[e].key), keyView)) {
      cursor.nextEntry = e + 1;
      return &entries[e];
    }
  }
  const auto tag = static_cast<uint32_t>(FoldedHash(keyView, sectionIndex + 1) >> 32);
  const size_t bucket = tag >> bucketShift;
  for (uint32_t i = bucketStarts[bucket]; i < bucketStarts[bucket + 1]; ++i) {
    if (entryIndex[i] >> 32 != tag) continue;
    const auto e = static_cast<uint32_t>(entryIndex[i]);
    if (e >= section.firstEntry && e < end && FoldedEqual(view(entries[e].key), keyView)) {
      cursor.nextEntry = e + 1;
      return &entries[e];
    }
  }
  return nullptr;
}

// The two kinds of text a description is read as.
template void DescriptionIndex::Start(std::basic_string_view<char>, bool);
template void DescriptionIndex::AddSection(std::basic_string_view<char>, Span, uint32_t);
template void DescriptionIndex::Finish(std::basic_string_view<char>);
template uint32_t DescriptionIndex::FindSection(std::basic_string_view<char>, std::string_view) const;
template const DescriptionIndex::Entry* DescriptionIndex::FindAnywhere(std::basic_string_view<char>, std::string_view,
                                                                       std::string_view, Cursor&) const;
template void DescriptionIndex::Start(std::basic_string_view<char16_t>, bool);
template void DescriptionIndex::AddSection(std::basic_string_view<char16_t>, Span, uint32_t);
template void DescriptionIndex::Finish(std::basic_string_view<char16_t>);
template uint32_t DescriptionIndex::FindSection(std::basic_string_view<char16_t>, std::string_view) const;
template const DescriptionIndex::Entry* DescriptionIndex::FindAnywhere(std::basic_string_view<char16_t>,
                                                                       std::string_view, std::string_view,
                                                                       Cursor&) const;
