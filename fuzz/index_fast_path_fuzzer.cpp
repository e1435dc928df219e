// The index's fast paths against its general index: on arbitrary bytes every
// read gives the same answer either way, asked in the order the wave reader
// asks, then for every entry the file holds (also through one reader kept
// across the reads), and a whole compile gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "description/description_file.h"
#include "description/format_rules.h"
#include "description/keys.h"
#include "description/read_description.h"

namespace {

using Lookup = DescriptionFile::Lookup;

// LineOf counts from the top: only smaller files get it.
bool withLines = true;
// One reader across every read, as the wave reader keeps one.
std::optional<DescriptionFile::Reader> fastReader, generalReader;

void Same(const DescriptionFile& fast, const DescriptionFile& general, std::string_view section, std::string_view key) {
  if (fastReader->View(section, key) != generalReader->View(section, key) ||
      fast.ReadProfileString(section, key) != general.ReadProfileString(section, key) ||
      fast.ReadProfileInt(section, key, -7) != general.ReadProfileInt(section, key, -7) ||
      fast.ReadProfileText(section, key) != general.ReadProfileText(section, key) ||
      (withLines && fast.LineOf(section, key) != general.LineOf(section, key)))
    __builtin_trap();
}

std::vector<uint8_t> Compiled(const DescriptionFile& file) {
  DescribedLevel level;
  if (ReadDescription(file, level) || !level.document) return {};
  return level.document->Serialize(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const DescriptionFile fast = DescriptionFile::FromBytes(bytes, Lookup::kWithFastPaths);
  const DescriptionFile general = DescriptionFile::FromBytes(bytes, Lookup::kGeneralOnly);
  if (fast.EntryCount() != general.EntryCount()) __builtin_trap();
  withLines = fast.EntryCount() <= 300;
  fastReader.emplace(fast);
  generalReader.emplace(general);

  // As the wave reader asks: type then row, zombie after zombie, and a few
  // past the end of each wave.
  WaveKeyBuilder keys;
  for (int32_t wave = 0; wave <= 12; ++wave) {
    keys.Wave(wave);
    for (int32_t zombie = 0; zombie <= 12; ++zombie) {
      Same(fast, general, keys::kWaveInformation, keys.TypeKey(zombie));
      Same(fast, general, keys::kWaveInformation, keys.RowKey());
    }
  }
  const auto sections = general.Sections();
  for (const auto& section : sections)
    for (const auto& entry : section.entries) {
      Same(fast, general, section.name, entry.key);
      Same(fast, general, keys::kWaveInformation, entry.key);
    }
  if (Compiled(fast) != Compiled(general)) __builtin_trap();
  return 0;
}
