#include <algorithm>
#include <optional>
#include <set>

#include "description/format_rules.h"
#include "description/keys.h"
#include "lvbtool/lsp/description_knowledge.h"
#include "lvbtool/lsp/features.h"
#include "lvbtool/lsp/protocol.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

// InlayHintKind: a value's meaning reads best as a type.
constexpr int kHintType = 1;
constexpr size_t kMostLines = 5000;

Json Hint(const OpenDescription& d, size_t line, size_t byte, std::u16string label, PositionEncoding encoding) {
  return Json::Object({{"position", PositionJson(d.Document(), line, byte, encoding)},
                       {"label", Json(std::u16string_view(label))},
                       {"kind", kHintType},
                       {"paddingLeft", true}});
}

// The zombies of the wave whose first key is on `line` that the compiler
// reads: numbered from 1 with a type, up to the first number without one. The
// wave's keys are taken as they stand together from there.
int64_t ZombiesRead(const OpenDescription& d, size_t line, const std::string& section, int64_t wave) {
  std::set<int64_t> typed;
  for (size_t l = line; l < d.LineCount() && d.SectionHeader(l) == d.SectionHeader(line); ++l) {
    const DescriptionLine parts = d.Parts(l);
    if (parts.kind != DescriptionLine::Kind::kEntry) continue;
    const auto at = FindKeyAt(section, d.Gbk(l, parts.name));
    if (!at || !at->wave || at->wave->wave != wave) break;
    if (at->rule->kind == KeyKind::kWaveZombieType) typed.insert(at->wave->zombie);
  }
  int64_t n = 0;
  while (typed.count(n + 1)) ++n;
  return n;
}

}  // namespace

Json InlayHints(const OpenDescription& d, size_t firstLine, size_t lastLine, PositionEncoding encoding) {
  Json hints = Json::Array();
  // The wave of the entry above, so that a wave's count stands on its first line.
  const auto waveOf = [&](size_t l) -> int64_t {
    const DescriptionLine p = d.Parts(l);
    const auto k = p.kind == DescriptionLine::Kind::kEntry ? FindKeyAt(d.SectionName(l), d.Gbk(l, p.name))
                                                           : std::optional<KeyAt>();
    return k && k->wave ? k->wave->wave : 0;
  };
  size_t above = firstLine;
  while (above > 0 && d.Parts(above - 1).kind == DescriptionLine::Kind::kBlank) --above;
  int64_t lastWave = above > 0 ? waveOf(above - 1) : 0;
  // A client may ask for the whole of a level of millions of lines: a screenful is what it shows.
  lastLine = std::min(lastLine, firstLine + kMostLines);
  const int32_t waveCount = d.File().ReadProfileInt(keys::kWaveInformation, keys::kWaveCount, 0);
  for (size_t line = firstLine; line <= lastLine && line < d.LineCount(); ++line) {
    const DescriptionLine parts = d.Parts(line);
    if (parts.kind != DescriptionLine::Kind::kEntry || parts.equals == std::string_view::npos) continue;
    const std::string section = d.SectionName(line);
    const std::string key = d.Gbk(line, parts.name);
    const auto at = FindKeyAt(section, key);
    if (!at) continue;
    const KeyRule& rule = *at->rule;
    // Only the entry a read finds says anything: a repeated key is not read.
    const auto read = d.File().LineOf(section, key);
    if (!read || *read != line + 1) continue;
    const std::string value = d.Gbk(line, parts.value);
    if (rule.names && !IsList(rule)) {
      const int32_t id = rule.names->Lookup(value);
      if (id >= 0) hints.Push(Hint(d, line, parts.value.end, u"id " + DecimalText(id), encoding));
    } else if ((rule.kind == KeyKind::kInteger || rule.kind == KeyKind::kWaveZombieRow) && !value.empty()) {
      const int32_t number = d.File().ReadProfileInt(section, key, rule.absent);
      if (AnsiToWide(value) != DecimalText(number))
        hints.Push(Hint(d, line, parts.value.end, u"读作 " + DecimalText(number), encoding));
    }
    // A wave past 关卡总波数 reads nothing: lint says so.
    if (at->wave && at->wave->wave != lastWave && at->wave->wave <= waveCount) {
      const int64_t zombies = ZombiesRead(d, line, section, at->wave->wave);
      hints.Push(Hint(d, line, parts.content.end,
                      u"第 " + DecimalText(at->wave->wave) + u" 波读到 " + DecimalText(zombies) + u" 个僵尸",
                      encoding));
    }
    lastWave = at->wave ? at->wave->wave : 0;
  }
  return hints;
}
