#include <algorithm>
#include <map>
#include <set>

#include "description/format_rules.h"
#include "description/keys.h"
#include "description/name_tables.h"
#include "description/wave_keys.h"
#include "lvbtool/lsp/diagnostics.h"
#include "lvbtool/lsp/protocol.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

std::u16string W(std::string_view gbk) { return AnsiToWide(gbk); }

// The line end that follows `line`, to write new lines as the file does.
std::u16string LineEndAfter(const OpenDescription& d, size_t line) {
  const std::string& text = d.Document().Text();
  const std::string_view l = d.Line(line);
  const size_t at = static_cast<size_t>(l.data() - text.data()) + l.size();
  if (at >= text.size()) return line > 0 ? LineEndAfter(d, line - 1) : u"\n";
  if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? u"\r\n" : u"\r";
  return u"\n";
}

// The edits of one action, in the session's units.
class Edits {
 public:
  Edits(const OpenDescription& description, PositionEncoding positions) : d(description), encoding(positions) {}

  void Replace(size_t line, ByteSpan span, std::u16string_view text) {
    Add(PositionJson(d.Document(), line, span.begin, encoding), PositionJson(d.Document(), line, span.end, encoding),
        text);
  }
  // The whole line and its line end.
  void DeleteLine(size_t line) { DeleteLines({line}); }
  // Whole lines (in ascending order), each run of neighbours as one range so
  // that no two ranges overlap: the last line of a text without a final line
  // end takes the line end before it.
  void DeleteLines(const std::vector<size_t>& lines) {
    for (size_t i = 0; i < lines.size();) {
      size_t last = lines[i];
      size_t j = i + 1;
      while (j < lines.size() && lines[j] == last + 1) last = lines[j++];
      const size_t first = lines[i];
      if (last + 1 < d.LineCount())
        Add(At(first, 0), At(last + 1, 0), u"");
      else if (first > 0)
        Add(At(first - 1, d.Line(first - 1).size()), At(last, d.Line(last).size()), u"");
      else
        Add(At(first, 0), At(last, d.Line(last).size()), u"");
      i = j;
    }
  }
  // A new line before `line`.
  void InsertBefore(size_t line, std::u16string_view text) {
    Add(At(line, 0), At(line, 0), std::u16string(text) + LineEndAfter(d, line));
  }
  // A new line after `line`.
  void InsertAfter(size_t line, std::u16string_view text) {
    const std::u16string end = LineEndAfter(d, line);
    if (line + 1 < d.LineCount()) return Add(At(line + 1, 0), At(line + 1, 0), std::u16string(text) + end);
    Add(At(line, d.Line(line).size()), At(line, d.Line(line).size()), end + std::u16string(text));
  }
  bool Empty() const { return list.Items().empty(); }
  Json Take() { return std::move(list); }

 private:
  Json At(size_t line, size_t byte) const { return PositionJson(d.Document(), line, byte, encoding); }
  void Add(Json start, Json end, std::u16string_view text) {
    list.Push(Json::Object(
        {{"range", Json::Object({{"start", std::move(start)}, {"end", std::move(end)}})}, {"newText", Json(text)}}));
  }

  const OpenDescription& d;
  PositionEncoding encoding;
  Json list = Json::Array();
};

struct Context {
  const OpenDescription& d;
  const std::string& uri;
  PositionEncoding encoding;
  Json actions = Json::Array();

  void Add(std::u16string_view title, bool preferred, const PlacedFinding& f, Edits edits) {
    if (edits.Empty()) return;
    Json diagnostics = Json::Array();
    diagnostics.Push(DiagnosticJson(d, f, uri, encoding));
    Json changes = Json::Object();
    changes.Set(uri, edits.Take());
    Json action = Json::Object({{"title", Json(title)},
                                {"kind", "quickfix"},
                                {"diagnostics", std::move(diagnostics)},
                                {"edit", Json::Object({{"changes", std::move(changes)}})}});
    if (preferred) action.Set("isPreferred", true);
    actions.Push(std::move(action));
  }
  Edits NewEdits() const { return Edits(d, encoding); }
};

// An entry of the wave section the compiler reads.
struct WaveLine {
  size_t line;
  WaveKeyParts key;
};

// The header of the first 波数信息, and its wave keys in file order.
std::optional<size_t> WaveSection(const OpenDescription& d, std::vector<WaveLine>* waves) {
  std::optional<size_t> header;
  for (size_t line = 0; line < d.LineCount(); ++line) {
    const DescriptionLine parts = d.Parts(line);
    if (parts.kind == DescriptionLine::Kind::kSection) {
      if (header) break;  // a later section, or the same one again, is not read
      const SectionRule* rule = FindSectionRule(d.Gbk(line, parts.name));
      if (rule && rule->name == keys::kWaveInformation) header = line;
      continue;
    }
    if (!header || !waves || parts.kind != DescriptionLine::Kind::kEntry) continue;
    if (const auto key = ParseWaveZombieKey(d.Gbk(line, parts.name))) waves->push_back({line, *key});
  }
  return header;
}

// The last wave a key is written for, 0 for none.
int64_t LastWaveWritten(const OpenDescription& d) {
  std::vector<WaveLine> waves;
  WaveSection(d, &waves);
  int64_t last = 0;
  for (const WaveLine& w : waves) last = std::max(last, w.key.wave);
  return last;
}

// 关卡总波数 to the last wave written, or the waves past it gone.
void WavesPastCount(Context& c, const PlacedFinding& f) {
  std::vector<WaveLine> waves;
  const auto header = WaveSection(c.d, &waves);
  if (!header) return;
  const int32_t count = c.d.File().ReadProfileInt(keys::kWaveInformation, keys::kWaveCount, 0);
  const int64_t last = LastWaveWritten(c.d);
  if (last > count && last <= kMaxWaveCount) {
    Edits edits = c.NewEdits();
    const std::u16string value = DecimalText(last);
    const auto at = c.d.File().LineOf(keys::kWaveInformation, keys::kWaveCount);
    const size_t line = at ? *at - 1 : *header;
    const DescriptionLine parts = c.d.Parts(line);
    if (line != *header && parts.kind == DescriptionLine::Kind::kEntry && parts.equals != std::string_view::npos)
      edits.Replace(line, parts.value.Empty() ? ByteSpan{parts.equals + 1, parts.content.end} : parts.value, value);
    else
      edits.InsertAfter(*header, W(keys::kWaveCount) + u"=" + value);
    c.Add(u"把关卡总波数改成 " + value + u"（最后写到的一波）", true, f, std::move(edits));
  }
  Edits drop = c.NewEdits();
  std::vector<size_t> past;
  for (const WaveLine& w : waves)
    if (w.key.wave > count) past.push_back(w.line);
  drop.DeleteLines(past);
  c.Add(u"删除关卡总波数（" + DecimalText(count) + u"）之外的波", false, f, std::move(drop));
}

// The zombies of the finding's wave numbered 1, 2, 3... in their order, so
// that no gap ends the wave early. Offered when every number has a type: a
// zombie with only a row is the author's to finish.
void CloseGap(Context& c, const PlacedFinding& f) {
  const DescriptionLine parts = c.d.Parts(f.line);
  const auto at = ParseWaveZombieKey(c.d.Gbk(f.line, parts.name));
  if (!at) return;
  std::vector<WaveLine> waves;
  if (!WaveSection(c.d, &waves)) return;
  std::set<int64_t> typed, all;
  for (const WaveLine& w : waves) {
    if (w.key.wave != at->wave) continue;
    all.insert(w.key.zombie);
    if (w.key.rule->kind == KeyKind::kWaveZombieType) typed.insert(w.key.zombie);
  }
  if (typed != all || static_cast<int64_t>(typed.size()) > kMaxWaveCount) return;
  std::map<int64_t, int32_t> number;
  for (const int64_t z : typed) number.emplace(z, static_cast<int32_t>(number.size() + 1));
  Edits edits = c.NewEdits();
  for (const WaveLine& w : waves) {
    if (w.key.wave != at->wave || number[w.key.zombie] == w.key.zombie) continue;
    const std::string key =
        WaveZombieKey(static_cast<int32_t>(at->wave), number[w.key.zombie]) + std::string(w.key.rule->key);
    edits.Replace(w.line, c.d.Parts(w.line).name, W(key));
  }
  c.Add(u"给第 " + DecimalText(at->wave) + u" 波的僵尸重新编号，补上空缺", true, f, std::move(edits));
}

// The repeated line gone, or the first one (so this value counts).
void RepeatedKey(Context& c, const PlacedFinding& f) {
  Edits drop = c.NewEdits();
  drop.DeleteLine(f.line);
  c.Add(u"删除这个重复的键", true, f, std::move(drop));
  if (const auto first = FirstOfRepeatedKey(c.d, f.line)) {
    Edits keep = c.NewEdits();
    keep.DeleteLine(*first);
    c.Add(u"改用这一行的值（删除第 " + DecimalText(static_cast<int64_t>(*first + 1)) + u" 行）", false, f,
          std::move(keep));
  }
}

// An integer key left out or empty, written: the wave count as the waves
// written ask, any other with the value it is read as.
void AbsentKey(Context& c, const PlacedFinding& f) {
  const std::string section = c.d.SectionName(f.line);
  const auto header = c.d.SectionHeader(f.line);
  if (!header) return;
  for (const KeyRule& rule : KeyRules()) {
    if (rule.section != section || rule.kind != KeyKind::kInteger || rule.whenAbsent.empty()) continue;
    const auto at = c.d.File().LineOf(rule.section, rule.key);
    const bool waveCount = rule.section == keys::kWaveInformation && rule.key == keys::kWaveCount;
    const int64_t written = waveCount ? LastWaveWritten(c.d) : 0;
    if (waveCount && (written == 0 || written > kMaxWaveCount)) continue;
    const std::u16string value = DecimalText(waveCount ? written : rule.absent);
    Edits edits = c.NewEdits();
    if (at && *at - 1 != *header) {
      if (*at - 1 != f.line) continue;  // that key is written elsewhere
      const DescriptionLine parts = c.d.Parts(f.line);
      if (!parts.value.Empty()) continue;
      edits.Replace(f.line, ByteSpan{parts.equals + 1, parts.content.end}, value);
    } else {
      if (f.line != *header) continue;
      edits.InsertAfter(*header, W(rule.key) + u"=" + value);
    }
    c.Add(u"写上“" + W(rule.key) + u"=" + value + (waveCount ? u"”（最后写到的一波）" : u"”（不写时就按这个值读）"),
          true, f, std::move(edits));
  }
}

// The waves from `from` on numbered `shift` apart (the keys' wave numbers,
// and 关卡总波数 when it counts them).
void Renumber(Edits& edits, const OpenDescription& d, const std::vector<WaveLine>& waves, int64_t from, int shift) {
  for (const WaveLine& w : waves) {
    if (w.key.wave < from) continue;
    const std::string key =
        WaveZombieKey(static_cast<int32_t>(w.key.wave + shift), static_cast<int32_t>(w.key.zombie)) +
        std::string(w.key.rule->key);
    edits.Replace(w.line, d.Parts(w.line).name, W(key));
  }
}

// 关卡总波数 one more or one less, when the wave moved is within it.
void Recount(Edits& edits, const OpenDescription& d, int64_t wave, int shift) {
  const int32_t count = d.File().ReadProfileInt(keys::kWaveInformation, keys::kWaveCount, 0);
  const auto at = d.File().LineOf(keys::kWaveInformation, keys::kWaveCount);
  if (wave > count || !at) return;
  const DescriptionLine parts = d.Parts(*at - 1);
  if (parts.kind != DescriptionLine::Kind::kEntry || parts.value.Empty()) return;
  edits.Replace(*at - 1, parts.value, DecimalText(int64_t{count} + shift));
}

// A section the compiler cannot do without, written at the end with the keys
// it must have: a name key with the first name it takes, the others empty
// for the author to fill.
void MissingSections(Context& c, const PlacedFinding& f) {
  std::set<std::string_view> present;
  for (size_t line = 0; line < c.d.LineCount(); ++line) {
    const DescriptionLine parts = c.d.Parts(line);
    if (parts.kind != DescriptionLine::Kind::kSection) continue;
    if (const SectionRule* rule = FindSectionRule(c.d.Gbk(line, parts.name))) present.insert(rule->name);
  }
  const size_t last = c.d.LineCount() - 1;
  for (const SectionRule& section : SectionRules()) {
    if (present.count(section.name)) continue;
    std::u16string lines = u"[" + W(section.name) + u"]";
    bool required = false;
    for (const KeyRule& rule : KeyRules()) {
      if (rule.section != section.name || rule.failure.empty() || rule.kind == KeyKind::kWaveZombieType) continue;
      required = true;
      lines += LineEndAfter(c.d, last) + W(rule.key) + u"=" + (rule.names ? W(rule.names->Rows().front().name) : u"");
    }
    if (!required) continue;
    Edits edits = c.NewEdits();
    if (c.d.Line(last).empty())
      edits.Replace(last, {0, 0}, lines + LineEndAfter(c.d, last));
    else
      edits.InsertAfter(last, lines);
    c.Add(u"在末尾加上[" + W(section.name) + u"]节和它必须有的键", false, f, std::move(edits));
  }
}

}  // namespace

Json WaveActions(const OpenDescription& d, size_t line, const std::string& uri) {
  Json actions = Json::Array();
  if (line >= d.LineCount()) return actions;
  const DescriptionLine parts = d.Parts(line);
  if (parts.kind != DescriptionLine::Kind::kEntry || !d.SectionHeader(line)) return actions;
  const auto key = ParseWaveZombieKey(d.Gbk(line, parts.name));
  if (!key || *d.SectionHeader(line) != WaveSection(d, nullptr)) return actions;
  const std::u16string wave = DecimalText(key->wave);
  // The edits are made when the action is chosen (codeAction/resolve): a level
  // of 9999 waves would renumber a million keys for every move of the cursor.
  const auto action = [&](std::u16string title, std::string_view op) {
    actions.Push(Json::Object(
        {{"title", Json(std::u16string_view(title))},
         {"kind", "refactor.rewrite"},
         {"data", Json::Object({{"textDocument", Json::Object({{"uri", uri}})}, {"wave", key->wave}, {"op", op}})}}));
  };
  if (key->wave < kMaxWaveCount) action(u"在第 " + wave + u" 波前插入一波（后面的波依次推后）", "insert");
  action(u"删除第 " + wave + u" 波（后面的波依次提前）", "remove");
  return actions;
}

Json ResolveWaveAction(const OpenDescription& d, Json action, const std::string& uri, PositionEncoding encoding) {
  const Json* wave = action.At({"data", "wave"});
  const Json* op = action.At({"data", "op"});
  const auto number = wave ? wave->Integer() : std::nullopt;
  std::vector<WaveLine> waves;
  const auto header = WaveSection(d, &waves);
  if (!number || *number < 1 || !op || !op->String() || !header) return action;
  Edits edits(d, encoding);
  if (*op->String() == "insert") {
    if (*number >= kMaxWaveCount) return action;
    const auto first =
        std::find_if(waves.begin(), waves.end(), [&](const WaveLine& w) { return w.key.wave >= *number; });
    // A wave of one zombie, to be written over; its keys go where the wave moved on stood.
    const std::u16string line = W(WaveZombieKey(static_cast<int32_t>(*number), 1)) + W(keys::kTypeSuffix) + u"=" +
                                W(ZombieNames.Rows().front().name);
    const size_t before = first == waves.end() ? (waves.empty() ? *header : waves.back().line) : first->line;
    if (first == waves.end())
      edits.InsertAfter(before, line);
    else
      edits.InsertBefore(before, line);
    Renumber(edits, d, waves, *number, 1);
    Recount(edits, d, *number, 1);
  } else if (*op->String() == "remove") {
    std::vector<size_t> gone;
    for (const WaveLine& w : waves)
      if (w.key.wave == *number) gone.push_back(w.line);
    edits.DeleteLines(gone);
    std::vector<WaveLine> after;
    for (const WaveLine& w : waves)
      if (w.key.wave > *number) after.push_back(w);
    Renumber(edits, d, after, *number + 1, -1);
    Recount(edits, d, *number, -1);
  } else {
    return action;
  }
  Json changes = Json::Object();
  changes.Set(uri, edits.Take());
  action.Set("edit", Json::Object({{"changes", std::move(changes)}}));
  return action;
}

std::optional<size_t> FirstOfRepeatedKey(const OpenDescription& d, size_t line) {
  const DescriptionLine parts = d.Parts(line);
  if (parts.kind != DescriptionLine::Kind::kEntry) return std::nullopt;
  const auto first = d.File().LineOf(d.SectionName(line), d.Gbk(line, parts.name));
  if (!first || *first == 0 || *first - 1 >= line) return std::nullopt;
  return *first - 1;
}

Json CodeActions(const OpenDescription& d, const std::vector<PlacedFinding>& findings, const std::string& uri,
                 size_t firstLine, size_t lastLine, PositionEncoding encoding) {
  Context c{d, uri, encoding};
  bool missingOffered = false;
  for (const PlacedFinding& f : findings) {
    if (f.line < firstLine || f.line > lastLine) continue;
    if (!f.suggestion.empty()) {
      Edits edits = c.NewEdits();
      edits.Replace(f.line, f.span, f.suggestion);
      c.Add(u"改成“" + f.suggestion + u"”", true, f, std::move(edits));
      continue;
    }
    switch (f.kind) {
      case LintKind::kCompileFault:
        // A fault of the file as a whole: a key of a section that is not there.
        if (f.wholeFile && !missingOffered) {
          missingOffered = true;
          MissingSections(c, f);
        }
        break;
      case LintKind::kWavesPastCount:
        WavesPastCount(c, f);
        break;
      case LintKind::kZombieNotRead:
        CloseGap(c, f);
        break;
      case LintKind::kRepeatedKey:
        RepeatedKey(c, f);
        break;
      case LintKind::kAbsentKey:
        AbsentKey(c, f);
        break;
      default:
        break;
    }
  }
  return std::move(c.actions);
}
