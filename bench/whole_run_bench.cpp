// Whole runs of diy2lvb and lvbtool on generated descriptions, each against
// io_floor, which does only the physical least of the same job (the input
// read through one reused buffer, every byte looked at, a file of the
// output's size written beside the output, synced and renamed). A figure is
// the median of pairs run one after the other (which goes first alternates),
// so that a slower moment of the machine weighs on both sides of a ratio.
// Everything is measured twice: as the system schedules it, and pinned to
// the first processor (as `taskset -c 0`). The targets stand beside the
// figures; nothing here passes or fails.
//
//   whole_run_bench [PAIRS]
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "level_generator.h"

namespace {

struct Run {
  double seconds;
  double peakMiB;
};

// Runs `argv` with `inputPath` on standard input and its output discarded;
// `pinned` holds it to the first processor. The child is forked from this
// small process (its peak would otherwise start at ours) and timed from the
// fork to its end.
Run Measure(const std::vector<std::string>& argv, const std::string& inputPath, bool pinned) {
  std::fflush(stdout);  // the child must not write our buffered lines again
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (pinned) {
      cpu_set_t first;
      CPU_ZERO(&first);
      CPU_SET(0, &first);
      if (sched_setaffinity(0, sizeof first, &first) != 0) _exit(127);
    }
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
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
    std::fprintf(stderr, "%s ended with status %d\n", argv[0].c_str(), status);
    std::exit(1);
  }
  return {seconds, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Command {
  std::vector<std::string> argv;
  std::string input = "/dev/null";
};

struct PairFigures {
  double a, b, ratio;   // medians: seconds, seconds, a / b
  double peakA, peakB;  // the largest of the runs, MiB
};

// `prepare` runs before every run of either side (removing an output that
// must not exist, say).
PairFigures Pairs(int pairs, bool pinned, const Command& a, const Command& b, const std::function<void()>& prepare) {
  std::vector<double> aTimes, bTimes, ratios;
  double peakA = 0, peakB = 0;
  for (int i = 0; i < pairs; ++i) {
    double ta = 0, tb = 0;
    for (int side = 0; side < 2; ++side) {
      prepare();
      if ((side == 0) == (i % 2 == 0)) {
        const Run r = Measure(a.argv, a.input, pinned);
        ta = r.seconds;
        peakA = std::max(peakA, r.peakMiB);
      } else {
        const Run r = Measure(b.argv, b.input, pinned);
        tb = r.seconds;
        peakB = std::max(peakB, r.peakMiB);
      }
    }
    aTimes.push_back(ta);
    bTimes.push_back(tb);
    ratios.push_back(ta / tb);
  }
  return {Median(aTimes), Median(bTimes), Median(ratios), peakA, peakB};
}

const char* Meets(bool ok) { return ok ? "yes" : "NO"; }

struct Level {
  std::string name, description, answers, output, decompiled;
  double descriptionMB = 0, levelMiB = 0;
  std::string compiledSize, decompiledSize;
};

struct LevelFigures {
  PairFigures diy2lvb, compile, lint, decompile;
};

constexpr double kTimesFloor = 2.5, kGrowth = 11, kPeakMiB = 32, kLintTimesCompile = 2, kDecompileTimesFloor = 3;

LevelFigures MeasureLevel(int pairs, bool pinned, const Level& level, const std::string& base) {
  const Command floor = {{IO_FLOOR_EXE, level.description, base + ".floor.lvb", level.compiledSize}};
  const Command compile = {{LVBTOOL_EXE, "compile", level.description, "-o", base + ".tool.lvb"}};
  const auto nothing = [] {};
  LevelFigures f;
  f.diy2lvb = Pairs(pairs, pinned, {{DIY2LVB_EXE}, level.answers}, floor, nothing);
  f.compile = Pairs(pairs, pinned, compile, floor, nothing);
  f.lint = Pairs(pairs, pinned, {{LVBTOOL_EXE, "lint", level.description}}, compile, nothing);
  // decompile makes new files only: neither side replaces one.
  const std::string floorText = base + ".floor.ini";
  f.decompile = Pairs(pairs, pinned, {{LVBTOOL_EXE, "decompile", level.output, "-o", level.decompiled}},
                      {{IO_FLOOR_EXE, level.output, floorText, level.decompiledSize}}, [&] {
                        std::filesystem::remove(level.decompiled);
                        std::filesystem::remove(floorText);
                      });
  return f;
}

void PrintRow(const Level& level, const char* command, const char* against, const PairFigures& p, double target,
              bool peakTarget) {
  char times[16], peak[16] = "";
  std::snprintf(times, sizeof times, "<=%.1f %s", target, Meets(p.ratio <= target));
  if (peakTarget) std::snprintf(peak, sizeof peak, "<=%.0f %s", kPeakMiB, Meets(p.peakA <= kPeakMiB));
  std::printf("%-9s %-10s %-8s %8.1f %8.1f %7.2f  %-9s %8.1f  %s\n", level.name.c_str(), command, against, p.b * 1e3,
              p.a * 1e3, p.ratio, times, p.peakA, peak);
}

void PrintTable(const char* title, const std::vector<Level>& levels, const std::vector<LevelFigures>& figures) {
  std::printf("\n%s\n", title);
  std::printf("%-9s %-10s %-8s %8s %8s %7s  %-9s %8s  %s\n", "level", "command", "against", "base ms", "tool ms",
              "x base", "target", "peak MiB", "target");
  for (size_t i = 0; i < levels.size(); ++i) {
    const Level& l = levels[i];
    const LevelFigures& f = figures[i];
    PrintRow(l, "diy2lvb", "floor", f.diy2lvb, kTimesFloor, true);
    PrintRow(l, "compile", "floor", f.compile, kTimesFloor, true);
    PrintRow(l, "lint", "compile", f.lint, kLintTimesCompile, false);
    PrintRow(l, "decompile", "floor", f.decompile, kDecompileTimesFloor, false);
  }
  std::printf("(floor: io_floor, peak %.1f MiB at most; the compiled levels are", figures.back().compile.peakB);
  for (const Level& l : levels) std::printf(" %.1f MiB (%s)", l.levelMiB, l.name.c_str());
  std::printf(")\n");
  if (levels.size() < 2) return;
  const Level &small = levels.front(), &large = levels.back();
  const LevelFigures &s = figures.front(), &g = figures.back();
  const double input = large.descriptionMB / small.descriptionMB;
  const auto growth = [&](const char* command, double before, double after, bool target) {
    const double times = after / before;
    if (target)
      std::printf("%-10s %.1fx the input (%s -> %s): %5.2fx the time  target <=%.0fx %s\n", command, input,
                  small.name.c_str(), large.name.c_str(), times, kGrowth, Meets(times <= kGrowth));
    else
      std::printf("%-10s %.1fx the input (%s -> %s): %5.2fx the time\n", command, input, small.name.c_str(),
                  large.name.c_str(), times);
  };
  growth("diy2lvb", s.diy2lvb.a, g.diy2lvb.a, true);
  growth("compile", s.compile.a, g.compile.a, true);
  growth("lint", s.lint.a, g.lint.a, false);
  growth("decompile", s.decompile.a, g.decompile.a, false);
  // Independent of the level's size: within 1 MiB from the smaller level to the larger.
  const bool flat = g.decompile.peakA <= s.decompile.peakA + 1.0;
  std::printf("decompile  peak %.1f MiB (%s), %.1f MiB (%s)  target: independent of the level's size %s\n",
              s.decompile.peakA, small.name.c_str(), g.decompile.peakA, large.name.c_str(), Meets(flat));
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  // A folder of this run's own: another run may be measuring beside it.
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("diy2lvb-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(folder);
  struct Size {
    int waves, zombies;
  };
  const Size sizes[] = {{9999, 10}, {9999, 100}};

  std::vector<Level> levels;
  std::vector<std::string> bases;
  for (const Size& size : sizes) {
    Level l;
    l.name = std::to_string(size.waves) + "x" + std::to_string(size.zombies);
    const std::string base = folder + "/" + l.name;
    l.description = base + ".ini";
    l.answers = base + ".answers";
    l.output = base + ".lvb";
    l.decompiled = base + ".decompiled.ini";
    {
      // Freed before any run: a forked child's peak starts at what this process holds.
      const std::string text = GenerateLevel(size.waves, size.zombies);
      std::ofstream(l.description, std::ios::binary) << text;
      l.descriptionMB = static_cast<double>(text.size()) / 1e6;
    }
    std::ofstream(l.answers, std::ios::binary) << l.description << "\n" << l.output << "\n";
    Measure({DIY2LVB_EXE}, l.answers, false);  // warms the caches and gives the compiled size
    Measure({LVBTOOL_EXE, "decompile", l.output, "-o", l.decompiled}, "/dev/null", false);
    const auto compiled = std::filesystem::file_size(l.output);
    l.levelMiB = static_cast<double>(compiled) / 1048576.0;
    l.compiledSize = std::to_string(compiled);
    l.decompiledSize = std::to_string(std::filesystem::file_size(l.decompiled));
    levels.push_back(l);
    bases.push_back(base);
  }

  std::printf("whole runs: the median of %d alternating pairs; x base is the median of the ratios\n", pairs);
  for (const Level& l : levels)
    std::printf("%-9s description %.1f MB, level %s bytes, decompiled text %s bytes\n", l.name.c_str(), l.descriptionMB,
                l.compiledSize.c_str(), l.decompiledSize.c_str());
  for (const bool pinned : {false, true}) {
    std::vector<LevelFigures> figures;
    for (size_t i = 0; i < levels.size(); ++i) figures.push_back(MeasureLevel(pairs, pinned, levels[i], bases[i]));
    PrintTable(pinned ? "pinned to processor 0 (taskset -c 0)" : "as scheduled", levels, figures);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
