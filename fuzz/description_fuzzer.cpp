// The description reader: every read on arbitrary bytes, with names taken
// from the input so that found entries are exercised too. For a GBK file the
// index must answer as a plain search of what the single pass saw.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "description/description_file.h"
#include "description/name_folding.h"

namespace {

struct Expected {
  std::string value;
  std::optional<uint32_t> line;
};

// What a read of these names must give, found by walking everything in file
// order: the first section of the name, its first entry of the key.
Expected PlainSearch(const std::vector<DescriptionFile::SectionView>& sections, const std::string& section,
                     const std::string& key) {
  for (size_t s = 0; s < sections.size(); ++s) {
    if (!FoldedEqual(sections[s].name, section)) continue;
    for (const auto& entry : sections[s].entries)
      if (FoldedEqual(entry.key, key)) return {entry.value, entry.line};
    return {"", s == 0 ? std::nullopt : std::optional<uint32_t>(sections[s].line)};
  }
  return {"", std::nullopt};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const DescriptionFile file = DescriptionFile::FromBytes(bytes);
  const auto sections = file.Sections();
  // The plain search is quadratic: only smaller files get it.
  const bool check = file.GetEncoding() == DescriptionFile::Encoding::kGbk && file.EntryCount() <= 300;
  for (const auto& section : sections) {
    for (const auto& entry : section.entries) {
      const std::string value = file.ReadProfileString(section.name, entry.key);
      if (value.size() > DescriptionFile::kMaxValueBytes) __builtin_trap();
      if (check) {
        const Expected expected = PlainSearch(sections, section.name, entry.key);
        if (expected.value != value || file.LineOf(section.name, entry.key) != expected.line) __builtin_trap();
      }
      file.ReadProfileInt(section.name, entry.key, -1);
      file.ReadProfileText(section.name, entry.key);
    }
  }
  return 0;
}
