// Asks the Windows profile functions the questions of a question file and
// prints each answer as a line: the string read in hex, or the integer.
// Built for Windows only; the compatibility test compares its answers with ours.
//
//   profile_probe.exe QUESTIONS
// Each question line: KIND <TAB> FILE <TAB> SECTION-HEX <TAB> KEY-HEX [<TAB> DEFAULT]
// with KIND "s" (string read) or "i" (integer read).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts(1);
  for (char c : line) {
    if (c == '\t')
      parts.emplace_back();
    else if (c != '\r' && c != '\n')
      parts.back().push_back(c);
  }
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* in = std::fopen(argv[1], "rb");
  if (!in) return 2;
  static char value[20480];
  char line[8192];
  while (std::fgets(line, sizeof line, in)) {
    const std::vector<std::string> q = Split(line);
    if (q.size() < 4) continue;
    const std::string section = FromHex(q[2]), key = FromHex(q[3]);
    if (q[0] == "s") {
      // Fill with a marker so that a stale byte would show.
      std::memset(value, 'Z', sizeof value);
      GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value, q[1].c_str());
      std::string hex;
      for (const char* p = value; *p; ++p) {
        char b[3];
        std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(*p));
        hex += b;
      }
      std::printf("%s\n", hex.c_str());
    } else {
      const int def = q.size() > 4 ? std::atoi(q[4].c_str()) : 0;
      std::printf("%d\n", static_cast<int>(GetPrivateProfileIntA(section.c_str(), key.c_str(), def, q[1].c_str())));
    }
  }
  return 0;
}
