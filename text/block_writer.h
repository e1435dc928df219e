// Appends to a string a block at a time: appending a character at a time
// checks the string's room and writes its end for every one.
#pragma once

#include <cstddef>
#include <string>

template <typename Char>
class BlockWriter {
 public:
  explicit BlockWriter(std::basic_string<Char>& text) : out(text) {}
  // Room for up to `n` (at most a few) characters: write them there, then
  // say how many with Wrote.
  Char* Room(size_t n) {
    if (filled + n > kBlock) Flush();
    return block + filled;
  }
  void Wrote(size_t n) { filled += n; }
  // Hands what is written to the string; once more at the end.
  void Flush() {
    out.append(block, filled);
    filled = 0;
  }

 private:
  static constexpr size_t kBlock = 4096;
  std::basic_string<Char>& out;
  Char block[kBlock];
  size_t filled = 0;
};
