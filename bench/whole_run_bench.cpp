// Whole runs of diy2lvb and lvbtool on generated descriptions, each against
// io_floor doing only the unavoidable reading, scanning and writing of the
// same bytes, with `wc -l` beside for reference. A figure is the median of
// pairs run one after the other (which goes first alternates), so that a
// slower moment of the machine weighs on both sides of a ratio.
//
//   whole_run_bench [PAIRS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "level_generator.h"

namespace {

struct Run {
  double seconds;
  long peakKiB;
};

// Runs `argv` with `inputPath` on standard input and its output discarded.
Run Measure(const std::vector<std::string>& argv, const std::string& inputPath = "/dev/null") {
  std::fflush(stdout);  // the child must not write our buffered lines again
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(inputPath.c_str(), "rb", stdin) || !std::freopen("/dev/null", "wb", stdout)) _exit(127);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {seconds, usage.ru_maxrss};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct PairFigures {
  double tool, floor, ratio;  // medians: seconds, seconds, tool / floor
  long peakKiB;
};

// `prepare` runs before every run of either side (removing an output that
// must not exist, say).
template <typename Prepare>
PairFigures Pairs(int pairs, const std::vector<std::string>& tool, const std::string& toolInput,
                  const std::vector<std::string>& floor, Prepare prepare) {
  std::vector<double> toolTimes, floorTimes, ratios;
  long peak = 0;
  for (int i = 0; i < pairs; ++i) {
    double t = 0, f = 0;
    for (int side = 0; side < 2; ++side) {
      prepare();
      if ((side == 0) == (i % 2 == 0)) {
        const Run r = Measure(tool, toolInput);
        t = r.seconds;
        peak = std::max(peak, r.peakKiB);
      } else {
        f = Measure(floor).seconds;
      }
    }
    toolTimes.push_back(t);
    floorTimes.push_back(f);
    ratios.push_back(t / f);
  }
  return {Median(toolTimes), Median(floorTimes), Median(ratios), peak};
}

void Nothing() {}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  const std::string folder = (std::filesystem::temp_directory_path() / "diy2lvb-bench").string();
  std::filesystem::create_directories(folder);
  struct Size {
    int waves, zombies;
  };
  const Size sizes[] = {{9999, 10}, {9999, 100}};

  std::printf("%-9s %8s %9s %11s %8s %9s %10s %9s %8s\n", "level", "file MB", "floor ms", "diy2lvb ms", "x floor",
              "peak MiB", "limit MiB", "wc -l ms", "x wc -l");
  std::vector<std::string> lines;
  double previous = 0;
  for (const Size& size : sizes) {
    const std::string name = std::to_string(size.waves) + "x" + std::to_string(size.zombies);
    const std::string base = folder + "/" + name;
    const std::string description = base + ".ini", input = base + ".input", output = base + ".lvb";
    const std::string level = GenerateLevel(size.waves, size.zombies);
    std::ofstream(description, std::ios::binary) << level;
    std::ofstream(input, std::ios::binary) << description << "\n" << output << "\n";
    Measure({DIY2LVB_EXE}, input);  // warms the caches and gives the compiled size
    const std::string compiledSize = std::to_string(std::filesystem::file_size(output));
    const std::vector<std::string> floor = {IO_FLOOR_EXE, description, base + ".floor", compiledSize};

    const PairFigures run = Pairs(pairs, {DIY2LVB_EXE}, input, floor, Nothing);
    std::vector<double> wc;
    for (int i = 0; i < pairs; ++i) wc.push_back(Measure({"wc", "-l", description}).seconds);
    const double mb = static_cast<double>(level.size()) / 1e6, w = Median(wc);
    const double limitMiB = 2.5 * static_cast<double>(level.size()) / 1048576.0 + 16;
    std::printf("%-9s %8.1f %9.1f %11.1f %8.2f %9.1f %10.1f %9.2f %8.1f\n", name.c_str(), mb, run.floor * 1e3,
                run.tool * 1e3, run.ratio, static_cast<double>(run.peakKiB) / 1024.0, limitMiB, w * 1e3, run.tool / w);
    if (previous > 0) std::printf("%-9s %.1f times the time for 10 times the input\n", "", run.tool / previous);
    previous = run.tool;

    // The other commands that read a description, and decompile, which
    // writes one; each against the floor of its own input and output.
    const std::string lvbtool = LVBTOOL_EXE, decompiled = base + ".decompiled.ini";
    char line[160];
    const PairFigures compile =
        Pairs(pairs, {lvbtool, "compile", description, "-o", base + ".tool.lvb"}, "/dev/null", floor, Nothing);
    std::snprintf(line, sizeof line, "%-9s %-10s %9.1f %9.1f %8.2f %9.1f", name.c_str(), "compile", compile.floor * 1e3,
                  compile.tool * 1e3, compile.ratio, compile.peakKiB / 1024.0);
    lines.push_back(line);
    // Lint writes no file: its floor is the same reading and scanning with
    // an empty output.
    const PairFigures lint = Pairs(pairs, {lvbtool, "lint", description}, "/dev/null",
                                   {IO_FLOOR_EXE, description, base + ".floor", "0"}, Nothing);
    std::snprintf(line, sizeof line, "%-9s %-10s %9.1f %9.1f %8.2f %9.1f", name.c_str(), "lint", lint.floor * 1e3,
                  lint.tool * 1e3, lint.ratio, lint.peakKiB / 1024.0);
    lines.push_back(line);
    Measure({lvbtool, "decompile", output, "-o", decompiled});
    const std::string decompiledSize = std::to_string(std::filesystem::file_size(decompiled));
    const PairFigures decompile = Pairs(pairs, {lvbtool, "decompile", output, "-o", decompiled}, "/dev/null",
                                        {IO_FLOOR_EXE, output, base + ".floor.ini", decompiledSize}, [&] {
                                          std::filesystem::remove(decompiled);
                                        });  // decompile makes new files only
    std::snprintf(line, sizeof line, "%-9s %-10s %9.1f %9.1f %8.2f %9.1f", name.c_str(), "decompile",
                  decompile.floor * 1e3, decompile.tool * 1e3, decompile.ratio, decompile.peakKiB / 1024.0);
    lines.push_back(line);
  }
  std::printf("\n%-9s %-10s %9s %9s %8s %9s\n", "level", "lvbtool", "floor ms", "tool ms", "x floor", "peak MiB");
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return 0;
}
