// The description reader: every read on arbitrary bytes, with names taken
// from the input so that found entries are exercised too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "description/description_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const DescriptionFile file = DescriptionFile::FromBytes(bytes);
  for (const auto& section : file.Sections()) {
    for (const auto& entry : section.entries) {
      const std::string value = file.ReadProfileString(section.name, entry.key);
      if (value.size() > DescriptionFile::kMaxValueBytes) __builtin_trap();
      file.ReadProfileInt(section.name, entry.key, -1);
      file.ReadProfileText(section.name, entry.key);
    }
  }
  return 0;
}
