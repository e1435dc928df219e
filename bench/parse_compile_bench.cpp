// A compile in process, step by step (Google Benchmark): reading the file,
// building the index, the section readers, serialising and writing, for the
// two large levels; and the parse alone over growing sizes, with its fit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <variant>

#include "description/description_stream.h"
#include "description/read_description.h"
#include "level_generator.h"
#include "platform/output_file.h"
#include "platform/read_file.h"
#include "report/lint.h"

namespace {

// Each level once per process, on disk and in memory.
struct Level {
  std::string bytes;
  std::string path;
};
// The level of a benchmark's arguments: waves, zombies.
const Level& LevelOf(const benchmark::State& state) {
  const int waves = static_cast<int>(state.range(0)), zombies = static_cast<int>(state.range(1));
  static std::map<std::pair<int, int>, Level> levels;
  Level& level = levels[{waves, zombies}];
  if (level.path.empty()) {
    level.bytes = GenerateLevel(waves, zombies);
    const auto folder = std::filesystem::temp_directory_path() / "diy2lvb-bench";
    std::filesystem::create_directories(folder);
    level.path = (folder / (std::to_string(waves) + "x" + std::to_string(zombies) + ".ini")).string();
    std::ofstream(level.path, std::ios::binary) << level.bytes;
  }
  return level;
}

void Finish(benchmark::State& state, const Level& level) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * level.bytes.size()));
}

void Read(benchmark::State& state) {
  const Level& level = LevelOf(state);
  for (auto _ : state) benchmark::DoNotOptimize(ReadRegularFile(level.path));
  Finish(state, level);
}

void Index(benchmark::State& state) {
  const Level& level = LevelOf(state);
  for (auto _ : state) {
    state.PauseTiming();
    FileBytes bytes(level.bytes);  // the index takes the file's bytes over
    state.ResumeTiming();
    benchmark::DoNotOptimize(DescriptionFile::FromBytes(std::move(bytes)));
  }
  Finish(state, level);
}

void Readers(benchmark::State& state) {
  const Level& level = LevelOf(state);
  const DescriptionFile file = DescriptionFile::FromBytes(level.bytes);
  for (auto _ : state) {
    DescribedLevel run;
    if (ReadDescription(file, run)) state.SkipWithError("the generated level did not compile");
    benchmark::DoNotOptimize(run.document);
  }
  Finish(state, level);
}

// What lint's walk costs before it looks at an entry.
void Walk(benchmark::State& state) {
  const Level& level = LevelOf(state);
  const DescriptionFile file = DescriptionFile::FromBytes(level.bytes);
  for (auto _ : state) {
    size_t entries = 0;
    file.ForEachEntry([](const DescriptionFile::SectionAt&) {},
                      [&](const DescriptionFile::EntryAt& at) { entries += at.value.size(); });
    benchmark::DoNotOptimize(entries);
  }
  Finish(state, level);
}

// Lint of the index at hand: its walk taking the waves, and the readers.
void Lint(benchmark::State& state) {
  const Level& level = LevelOf(state);
  const DescriptionFile file = DescriptionFile::FromBytes(level.bytes);
  for (auto _ : state) benchmark::DoNotOptimize(LintDescription(file));
  Finish(state, level);
}

// Lint as `lvbtool lint` makes it of a file: streamed, in chunks.
void LintStreamed(benchmark::State& state) {
  const Level& level = LevelOf(state);
  for (auto _ : state) {
    DescriptionStream stream(DescriptionStream::kChunkBytes, DescriptionStream::Keeping::kEveryLine);
    if (StreamDescriptionFile(level.path, stream)) state.SkipWithError("the generated level was not read");
    size_t dropped = 0;
    const auto findings = LintStream(stream, SIZE_MAX, dropped);
    if (!findings) state.SkipWithError("the generated level was not linted streamed");
    benchmark::DoNotOptimize(findings);
  }
  Finish(state, level);
}

void Serialise(benchmark::State& state) {
  const Level& level = LevelOf(state);
  const DescriptionFile file = DescriptionFile::FromBytes(level.bytes);
  DescribedLevel run;
  if (ReadDescription(file, run)) state.SkipWithError("the generated level did not compile");
  for (auto _ : state) benchmark::DoNotOptimize(run.document->Serialize(0));
  Finish(state, level);
}

void Write(benchmark::State& state) {
  const Level& level = LevelOf(state);
  const DescriptionFile file = DescriptionFile::FromBytes(level.bytes);
  DescribedLevel run;
  if (ReadDescription(file, run)) state.SkipWithError("the generated level did not compile");
  const std::vector<uint8_t> compiled = run.document->Serialize(0);
  const std::string output = level.path + ".lvb";
  for (auto _ : state) {
    if (WriteWholeFile(output, compiled.data(), compiled.size())) state.SkipWithError("the level was not written");
  }
  Finish(state, level);
}

// The one pass a compile makes: the file read in chunks, the wave list
// built as it goes by, the steps run.
void Stream(benchmark::State& state) {
  const Level& level = LevelOf(state);
  for (auto _ : state) {
    DescriptionStream stream;
    if (StreamDescriptionFile(level.path, stream)) state.SkipWithError("the generated level was not read");
    DescribedLevel run;
    if (ReadDescriptionStream(stream, run)) state.SkipWithError("the generated level did not compile");
    benchmark::DoNotOptimize(run.document);
  }
  Finish(state, level);
}

// The same of the bytes at hand: the parse without the reads.
void StreamInMemory(benchmark::State& state) {
  const Level& level = LevelOf(state);
  for (auto _ : state) {
    DescriptionStream stream;
    StreamDescriptionBytes(level.bytes, stream);
    DescribedLevel run;
    if (ReadDescriptionStream(stream, run)) state.SkipWithError("the generated level did not compile");
    benchmark::DoNotOptimize(run.document);
  }
  Finish(state, level);
}

#define STEP(name) BENCHMARK(name)->Args({9999, 10})->Args({9999, 100})->Unit(benchmark::kMillisecond)
STEP(Read);
STEP(Index);
STEP(Readers);
STEP(Walk);
STEP(Lint);
STEP(LintStreamed);
STEP(Stream);
STEP(StreamInMemory);
STEP(Serialise);
STEP(Write);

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
BENCHMARK(ParseAndCompile)
    ->RangeMultiplier(4)
    ->Range(64, 9999)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
