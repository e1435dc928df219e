// Fills the generated parts of the authors' guide from the compiler's own
// tables, so that the guide lists exactly the names and keys the compiler
// knows, with the help the language server also shows.
// A part stands between "<!-- generated: WHAT -->" and "<!-- end generated -->".
// usage: guide_tables GUIDE.md   (prints the guide with every part filled in)
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "description/format_rules.h"
#include "description/keys.h"
#include "description/name_tables.h"
#include "report/names.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

constexpr std::string_view kBegin = "<!-- generated: ";
constexpr std::string_view kBeginEnd = " -->";
constexpr std::string_view kEnd = "<!-- end generated -->";

std::string Utf8(std::string_view gbk) { return EncodeUtf8(AnsiToWide(gbk)); }

// One item an id: its first name, the id, then the other names it goes by.
std::string NameList(const NameTable& table) {
  std::string out;
  for (const IdNames& id : NamesById(table)) {
    out += "- " + Utf8(id.names[0]) + "（编号 " + std::to_string(id.id) + "）";
    for (size_t n = 1; n < id.names.size(); ++n) out += (n == 1 ? "，也可以写作：" : "、") + Utf8(id.names[n]);
    out += "\n";
  }
  return out;
}

// The key as an author writes it; a wave key with w and n for its numbers.
std::string KeyName(const KeyRule& rule) {
  if (rule.kind == KeyKind::kWaveZombieType || rule.kind == KeyKind::kWaveZombieRow) {
    return Utf8(keys::kWavePrefix) + "w" + Utf8(keys::kWaveZombie) + "n" + Utf8(rule.key);
  }
  return Utf8(rule.key);
}

// What the section holds, then one item a key, in the order a compile reads them.
bool KeyList(std::string_view section, std::string& out) {
  const SectionRule* sectionRule = nullptr;
  for (const SectionRule& rule : SectionRules()) {
    if (Utf8(rule.name) == section) sectionRule = &rule;
  }
  if (sectionRule == nullptr) return false;
  out = EncodeUtf8(sectionRule->help) + "\n\n";
  for (const KeyRule& rule : KeyRules()) {
    if (rule.section != sectionRule->name) continue;
    out += "- **" + KeyName(rule) + "**：" + EncodeUtf8(rule.help) + "\n";
  }
  return true;
}

// The text of one part, or false for a part this program does not know.
bool Generate(std::string_view what, std::string& out) {
  if (what.starts_with("keys ")) return KeyList(what.substr(5), out);
  if (what.starts_with("names ")) {
    // The kinds of `lvbtool names`, by the words it takes.
    for (const NameKind& kind : NameKinds()) {
      if (what.substr(6) != kind.word) continue;
      out = NameList(*kind.table);
      return true;
    }
  }
  return false;
}

// Every part the guide must hold: a name list for each kind of `lvbtool
// names`, a key list for each section.
std::vector<std::string> RequiredParts() {
  std::vector<std::string> parts;
  for (const NameKind& kind : NameKinds()) parts.push_back("names " + std::string(kind.word));
  for (const SectionRule& rule : SectionRules()) parts.push_back("keys " + Utf8(rule.name));
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: guide_tables GUIDE.md\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot read\n";
    return 1;
  }
  std::string out, line, part;
  size_t lineNumber = 0, partLine = 0;
  bool inPart = false;
  std::set<std::string, std::less<>> seen;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::string_view text = line;
    if (inPart) {
      if (text != kEnd) continue;  // the old text of the part
      inPart = false;
      out += part;
    } else if (text.starts_with(kBegin) && text.ends_with(kBeginEnd)) {
      const std::string_view what = text.substr(kBegin.size(), text.size() - kBegin.size() - kBeginEnd.size());
      if (!Generate(what, part)) {
        std::cerr << argv[1] << ":" << lineNumber << ": no such generated part: " << what << "\n";
        return 1;
      }
      if (!seen.emplace(what).second) {
        std::cerr << argv[1] << ":" << lineNumber << ": a generated part given twice: " << what << "\n";
        return 1;
      }
      inPart = true;
      partLine = lineNumber;
    } else if (text == kEnd) {
      std::cerr << argv[1] << ":" << lineNumber << ": an end of a generated part that did not begin\n";
      return 1;
    }
    out += line;
    out += '\n';
  }
  if (inPart) {
    std::cerr << argv[1] << ":" << partLine << ": a generated part that does not end\n";
    return 1;
  }
  for (const std::string& required : RequiredParts()) {
    if (!seen.contains(required)) {
      std::cerr << argv[1] << ": the generated part is missing: <!-- generated: " << required << " -->\n";
      return 1;
    }
  }
  std::cout << out;
  return 0;
}
