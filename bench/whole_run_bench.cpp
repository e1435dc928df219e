// Times whole diy2lvb runs on generated descriptions of growing size, beside
// `wc -l` on the same file, and prints the figures.
//
//   whole_run_bench [RUNS]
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

// Runs `argv` with `input` on standard input and its output discarded.
Run Measure(const std::vector<std::string>& argv, const std::string& inputPath) {
  std::fflush(stdout);  // the child must not write our buffered lines again
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen(inputPath.c_str(), "rb", stdin);
    std::freopen("/dev/null", "wb", stdout);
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
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::string folder = (std::filesystem::temp_directory_path() / "diy2lvb-bench").string();
  std::filesystem::create_directories(folder);
  struct Size {
    int waves, zombies;
  };
  const Size sizes[] = {{100, 10}, {1000, 10}, {9999, 10}, {9999, 100}};

  std::printf("%-11s %10s %11s %9s %10s %10s %10s %8s\n", "level", "file MB", "diy2lvb ms", "MB/s", "peak MiB",
              "limit MiB", "wc -l ms", "x wc -l");
  double previous = 0;
  for (const Size& size : sizes) {
    const std::string name = std::to_string(size.waves) + "x" + std::to_string(size.zombies);
    const std::string description = folder + "/" + name + ".ini", input = folder + "/" + name + ".input";
    const std::string level = GenerateLevel(size.waves, size.zombies);
    std::ofstream(description, std::ios::binary) << level;
    std::ofstream(input, std::ios::binary) << description << "\n" << folder << "/" << name << ".lvb\n";

    std::vector<double> tool, wc;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
      const Run r = Measure({DIY2LVB_EXE}, input);
      tool.push_back(r.seconds);
      peak = std::max(peak, r.peakKiB);
      wc.push_back(Measure({"wc", "-l", description}, "/dev/null").seconds);
    }
    const double mb = static_cast<double>(level.size()) / 1e6, t = Median(tool), w = Median(wc);
    const double limitMiB = 2.5 * static_cast<double>(level.size()) / 1048576.0 + 16;
    std::printf("%-11s %10.1f %11.1f %9.0f %10.1f %10.1f %10.2f %8.1f\n", name.c_str(), mb, t * 1e3, mb / t,
                static_cast<double>(peak) / 1024.0, limitMiB, w * 1e3, t / w);
    if (size.waves == 9999 && size.zombies == 100 && previous > 0)
      std::printf("9999x100 / 9999x10: %.1f times the time for %.1f times the input\n", t / previous, 10.0);
    if (size.waves == 9999 && size.zombies == 10) previous = t;
  }
  return 0;
}
