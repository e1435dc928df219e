// The compiled-file reader, the dump and the decompiler on arbitrary bytes.
// Whatever decompiles must compile, recovered or not; an undamaged file back to the same level.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "description/read_description.h"
#include "report/dump.h"
#include "compiled/level_reader.h"
#include "compiled/level_stream.h"
#include "report/decompile.h"

namespace {

// The description a stream writes of the file, given to it in chunks of a
// size the file picks; nullopt when it leaves the file to the whole read.
std::optional<std::string> Streamed(const std::vector<uint8_t>& file) {
  std::string out;
  StreamedDecompile description([&](std::string_view piece) { out += piece; });
  LevelStream stream(description);
  const size_t chunk = 1 + (file.empty() ? 0 : file[file.size() / 2] % 61);
  StreamLevel(file, stream, chunk);
  if (!description.Finish(stream)) return std::nullopt;
  return out;
}

}  // namespace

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
  // Streamed, a level gives the whole read's bytes, or is left to the whole read.
  if (const auto streamed = Streamed(file);
      streamed && (!level->Intact() || !description || description->bytes != *streamed || salvage->notes))
    __builtin_trap();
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
