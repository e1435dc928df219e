// The least a compile must do, for the whole-run benchmark to measure
// against: read the description whole, look at every byte once, write a file
// of the compiled level's size beside the output, sync it and rename it over
// the output. The same read and write calls as the tool, nothing more.
//
//   io_floor DESCRIPTION OUTPUT SIZE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "platform/output_file.h"
#include "platform/read_file.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: io_floor DESCRIPTION OUTPUT SIZE\n");
    return 2;
  }
  ReadResult read = ReadRegularFile(argv[1]);
  const auto* bytes = std::get_if<FileBytes>(&read);
  if (!bytes) return 1;
  // Every byte once: the line count, as any parse must find the lines.
  size_t lines = 0;
  for (const char c : bytes->View()) lines += c == '\n';
  std::vector<uint8_t> compiled(std::strtoull(argv[3], nullptr, 10), static_cast<uint8_t>(lines));
  return WriteWholeFile(argv[2], compiled.data(), compiled.size()) ? 1 : 0;
}
