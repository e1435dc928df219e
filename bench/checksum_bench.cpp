// The level's checksum alone (Google Benchmark), by the table and by folding, over a level's size of bytes;
// bytes_per_second is the figure.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "compiled/checksum_folding.h"
#include "compiled/level_checksum.h"

namespace {

void Checksum(benchmark::State& state, ChecksumWay way) {
  std::vector<uint8_t> bytes(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 151 + 3);
  uint32_t crc = 0;
  for (auto _ : state) {
    crc = LevelChecksum(way, crc, bytes.data(), static_cast<int64_t>(bytes.size()));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  if (way == ChecksumWay::kFolding && !CanFoldChecksum()) state.SetLabel("no carry-less multiplication: the table");
}

// 4 KiB, and the 11.6 MiB of the 9999x100 level.
BENCHMARK_CAPTURE(Checksum, Table, ChecksumWay::kTable)->Arg(4096)->Arg(12119105);
BENCHMARK_CAPTURE(Checksum, Folding, ChecksumWay::kFolding)->Arg(4096)->Arg(12119105);

}  // namespace

BENCHMARK_MAIN();
