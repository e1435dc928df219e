// The compiled-file reader, the dump and the decompiler on arbitrary bytes.
// Whatever decompiles must compile, recovered or not; an undamaged file back to the same level.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "description/read_description.h"
#include "report/dump.h"
#include "compiled/level_reader.h"
#include "report/decompile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  const auto result = ReadCompiledLevel(file);
  const auto* level = std::get_if<CompiledLevel>(&result);
  if (!level) return 0;
  DumpText(*level, [](std::u16string_view) {});
  DumpJson(*level, [](std::string_view) {});
  // Recovered, every level that reads at all gives a description that compiles.
  const auto recovered = WriteDescription(*level, Recovery::kAsFarAsItReads);
  const auto* salvage = std::get_if<WrittenDescription>(&recovered);
  if (!salvage) __builtin_trap();
  {
    DescribedLevel run;
    if (ReadDescription(DescriptionFile::FromBytes(salvage->bytes), run)) __builtin_trap();
  }
  const auto written = WriteDescription(*level);
  const auto* description = std::get_if<WrittenDescription>(&written);
  if (!description) return 0;
  if (level->Intact() && description->bytes != salvage->bytes) __builtin_trap();  // nothing lost, nothing to note
  const DescriptionFile again = DescriptionFile::FromBytes(description->bytes);
  DescribedLevel run;
  if (ReadDescription(again, run)) __builtin_trap();  // a written description must compile
  if (level->damage) return 0;
  const auto bytes = run.document->Serialize(level->timeStamp);
  if (bytes.size() != file.size() || !std::equal(bytes.begin() + 4, bytes.end() - 4, file.begin() + 4))
    __builtin_trap();
  return 0;
}
