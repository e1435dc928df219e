/*
 * Turns an open description into the outline and the folding ranges an editor shows. Both answers
 * start from Outline, which walks the lines once and yields sections whose children are waves;
 * Tree or Flat then writes them as nested or flat JSON, while FoldingRanges needs only the line
 * numbers. Nothing is kept between calls.
 */
#include "lvbtool/lsp/features.h"

#include <map>

#include "description/keys.h"
#include "lvbtool/lsp/description_knowledge.h"
#include "lvbtool/lsp/protocol.h"
#include "text/unicode.h"

namespace {

// SymbolKind values.
constexpr int kKindNamespace = 3, kKindArray = 18;

// Lines count from 0 and both ends are inclusive; `selection` is a byte span within
// `selectionLine`, converted to the client's units only when written out.
struct Symbol {
  std::u16string name, detail;
  int kind;
  size_t firstLine, lastLine;
  size_t selectionLine;
  ByteSpan selection;
  std::vector<Symbol> children;
};

// The end is the column after the last line's final character, so that line's own line end stays
// outside the range.
Json RangeOver(const OpenDescription& d, size_t first, size_t last, PositionEncoding encoding) {
  return Json::Object({{"start", PositionJson(d.Document(), first, 0, encoding)},
                       {"end", PositionJson(d.Document(), last, d.Line(last).size(), encoding)}});
}

Json Tree(const OpenDescription& d, const Symbol& s, PositionEncoding encoding) {
  Json children = Json::Array();
  for (const Symbol& c : s.children) children.Push(Tree(d, c, encoding));
  Json j = Json::Object({{"name", Json(std::u16string_view(s.name))},
                         {"kind", s.kind},
                         {"range", RangeOver(d, s.firstLine, s.lastLine, encoding)},
                         {"selectionRange", RangeJson(d.Document(), s.selectionLine, s.selection, encoding)},
                         {"children", std::move(children)}});
  if (!s.detail.empty()) j.Set("detail", Json(std::u16string_view(s.detail)));
  return j;
}

// Emits a parent before its children and passes its name down as their container; sections start
// with an empty one and so get no `containerName`.
void Flat(const OpenDescription& d, const Symbol& s, const std::u16string& container, const std::string& uri,
          PositionEncoding encoding, Json& out) {
  Json j = Json::Object(
      {{"name", Json(std::u16string_view(s.name))},
       {"kind", s.kind},
       {"location", Json::Object({{"uri", uri}, {"range", RangeOver(d, s.firstLine, s.lastLine, encoding)}})}});
  if (!container.empty()) j.Set("containerName", Json(std::u16string_view(container)));
  out.Push(std::move(j));
  for (const Symbol& c : s.children) Flat(d, c, s.name, uri, encoding, out);
}

}  // namespace

namespace {

// The sections and, inside 波数信息, each wave, with the lines they span.
std::vector<Symbol> Outline(const OpenDescription& d) {
  std::vector<Symbol> sections;
  std::map<int64_t, size_t> waveAt;    // wave number -> child of the current section
  std::map<int64_t, int64_t> zombies;  // of the current section, by wave
  bool waveSection = false;
  // Writes into the last section, so it must run before the next section is pushed and the maps
  // are cleared, and once more after the loop. A wave without any type key reads 0.
  const auto countZombies = [&] {
    if (sections.empty()) return;
    for (const auto& [wave, at] : waveAt) sections.back().children[at].detail = DecimalText(zombies[wave]) + u" 个僵尸";
  };
  for (size_t line = 0; line < d.LineCount(); ++line) {
    const DescriptionLine& parts = d.Parts(line);
    if (parts.kind == DescriptionLine::Kind::kSection) {
      countZombies();
      waveAt.clear();
      zombies.clear();
      sections.push_back({d.Wide(line, parts.name), u"", kKindNamespace, line, line, line, parts.name, {}});
      const SectionRule* rule = FindSectionRule(d.Gbk(line, parts.name));
      waveSection = rule && rule->name == keys::kWaveInformation;
      continue;
    }
    // Blank lines don't move `lastLine`, so those trailing a section stay out of its range, while
    // those between entries are covered by the next entry. Lines before the first section belong
    // to no symbol.
    if (parts.kind == DescriptionLine::Kind::kBlank || sections.empty()) continue;
    Symbol& section = sections.back();
    section.lastLine = line;
    if (!waveSection) continue;
    const auto wave = ParseWaveZombieKey(d.Gbk(line, parts.name));
    if (!wave) continue;
    auto [it, added] = waveAt.try_emplace(wave->wave, section.children.size());
    if (added)
      section.children.push_back(
          {u"第" + DecimalText(wave->wave) + u"波", u"", kKindArray, line, line, line, parts.name, {}});
    section.children[it->second].lastLine = line;
    // Other keys of the wave stretch its range but add nothing to the count.
    if (wave->rule->kind == KeyKind::kWaveZombieType) ++zombies[wave->wave];
  }
  countZombies();
  return sections;
}

}  // namespace

Json DocumentSymbols(const OpenDescription& d, bool hierarchical, const std::string& uri, PositionEncoding encoding) {
  Json out = Json::Array();
  for (const Symbol& s : Outline(d)) {
    if (hierarchical)
      out.Push(Tree(d, s, encoding));
    else
      Flat(d, s, u"", uri, encoding, out);
  }
  return out;
}

Json FoldingRanges(const OpenDescription& d) {
  Json out = Json::Array();
  const auto fold = [&](const Symbol& s) {
    // A symbol on a single line has nothing to fold.
    if (s.lastLine > s.firstLine)
      out.Push(Json::Object({{"startLine", s.firstLine}, {"endLine", s.lastLine}, {"kind", "region"}}));
  };
  for (const Symbol& section : Outline(d)) {
    fold(section);
    for (const Symbol& wave : section.children) fold(wave);
  }
  return out;
}
