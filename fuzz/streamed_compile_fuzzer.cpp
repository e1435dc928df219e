// The one-pass compile of a description read in chunks gives what the
// compile of the whole file gives, failures and their lines included, at any
// chunk size: the first byte picks it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/streamed_compile_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunkBytes = size_t{1} + data[0] % 32;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!(StreamedCompile(bytes, chunkBytes) == WholeFileCompile(bytes))) __builtin_trap();
  if (!(StreamedCompile(bytes, DescriptionStream::kChunkBytes) == WholeFileCompile(bytes))) __builtin_trap();
  return 0;
}
