// The whole conversion on arbitrary description bytes, in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "description/read_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DescriptionFile file = DescriptionFile::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
  DescribedLevel run;
  // ReadDescription returns a failure or nothing, so the document is touched only after success.
  // The size it states must then match the bytes Serialize gives, or the run traps.
  if (!ReadDescription(file, run) && run.document->FitsInCompiledFile()) {
    const auto bytes = run.document->Serialize(0x65B5A2C0);
    if (bytes.size() != static_cast<size_t>(run.document->CompiledSize())) __builtin_trap();
  }
  return 0;
}
