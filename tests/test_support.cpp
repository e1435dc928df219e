/*
 * Turns readable text and hex into the bytes tests need and moves them to and from disk. Text goes
 * through the program's own converters, and hex is converted both ways. The file helpers work in
 * binary, so line ends stay as given. Temporary folders are remembered in one list, which removes
 * them from disk when the process exits.
 */
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "text/cp936.h"
#include "text/unicode.h"

std::string Gbk(std::u16string_view text) { return WideToAnsi(text); }

std::string Utf8(std::u16string_view text) { return EncodeUtf8(text); }

std::string Utf16(std::u16string_view text, bool littleEndian) {
  std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t u : text) {
    // u'关' is U+5173, so lo is 73 and hi is 51: little-endian writes 73 51, big-endian 51 73.
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += littleEndian ? lo : hi;
    out += littleEndian ? hi : lo;
  }
  return out;
}

std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : hex)
    if (c != ' ' && c != '\n') digits.push_back(c);
  // A last digit without a partner is dropped: "C0 A" gives only C0.
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

std::string ToHex(const uint8_t* data, size_t size) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    if (i) out.push_back(' ');
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}

DescriptionFile GbkDescription(std::u16string_view text) { return DescriptionFile::FromBytes(Gbk(text)); }

namespace {
struct TempFolders {
  std::vector<std::filesystem::path> paths;
  ~TempFolders() {
    // Given an error code, remove_all reports a failed removal there instead of throwing out of a
    // destructor.
    std::error_code ignored;
    for (const auto& p : paths) std::filesystem::remove_all(p, ignored);
  }
};
}  // namespace

std::string MakeTempFolder() {
  static TempFolders folders;
  static std::mt19937_64 random{std::random_device{}()};
  for (;;) {
    const auto path = std::filesystem::temp_directory_path() / ("diy2lvb-test-" + std::to_string(random()));
    // False means the name is taken, so the loop draws another number; a real error throws.
    if (std::filesystem::create_directory(path)) {
      folders.paths.push_back(path);
      return path.generic_string();
    }
  }
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes;
  // In blocks: a byte at a time takes a debug build a tenth of a second a megabyte.
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) bytes.insert(bytes.end(), block, block + in.gcount());
  return bytes;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
