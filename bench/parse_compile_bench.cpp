// In-process parse and compile of generated descriptions, with the fit of
// their growth (Google Benchmark).
#include <benchmark/benchmark.h>

#include "description/read_description.h"
#include "level_generator.h"

namespace {

void ParseAndCompile(benchmark::State& state) {
  const std::string level = GenerateLevel(static_cast<int>(state.range(0)), 10);
  for (auto _ : state) {
    const DescriptionFile file = DescriptionFile::FromBytes(level);
    DescribedLevel run;
    if (ReadDescription(file, run)) state.SkipWithError("the generated level did not compile");
    benchmark::DoNotOptimize(run.document->Serialize(0));
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * level.size()));
}
BENCHMARK(ParseAndCompile)->RangeMultiplier(4)->Range(64, 9999)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void ParseOnly(benchmark::State& state) {
  const std::string level = GenerateLevel(static_cast<int>(state.range(0)), 10);
  for (auto _ : state) benchmark::DoNotOptimize(DescriptionFile::FromBytes(level));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * level.size()));
}
BENCHMARK(ParseOnly)->RangeMultiplier(4)->Range(64, 9999)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
