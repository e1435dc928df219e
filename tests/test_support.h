// Helpers shared by the tests: readable GBK, hex bytes, a scripted console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "description/description_file.h"
#include "platform/console.h"

// GBK bytes of readable text, so tests can say Gbk(u"关卡名").
std::string Gbk(std::u16string_view text);
// UTF-8 bytes of text, and UTF-16 with its byte-order mark, for files an editor saves.
std::string Utf8(std::u16string_view text);
std::string Utf16(std::u16string_view text, bool littleEndian);
// "C0 A2 B5" -> bytes; spaces are ignored.
std::vector<uint8_t> FromHex(std::string_view hex);
std::string ToHex(const uint8_t* data, size_t size);
inline std::string ToHex(const std::vector<uint8_t>& v) { return ToHex(v.data(), v.size()); }
inline std::string ToHex(std::string_view s) { return ToHex(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
// A description written in readable text, stored as GBK.
DescriptionFile GbkDescription(std::u16string_view text);

// A console that reads a script and records what is written (GBK, unconverted).
class ScriptedConsole final : public Console {
 public:
  explicit ScriptedConsole(std::string script) : input(std::move(script)) {}
  void Write(std::string_view gbk) override { output += gbk; }
  void WriteTyped(std::string_view bytes) override { output += bytes; }
  int ReadByte() override { return next < input.size() ? static_cast<unsigned char>(input[next++]) : -1; }
  void WaitForKey() override {
    ++keyWaits;
    ReadByte();
  }

  std::string input;
  size_t next = 0;
  std::string output;
  int keyWaits = 0;
};

// A fresh, empty folder below the system's temporary folder, removed at exit.
std::string MakeTempFolder();
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);
