/*
 * Answers a hover by working out which part of the line the cursor is on and describing that part.
 * The cursor is turned into a byte offset in the UTF-8 line, while names are looked up in their
 * GBK form. A section name or a key gets its rule's help; a value goes through the name tables and
 * gets its id and other spellings. A lookup that finds nothing yields empty text or a null answer,
 * so the editor shows no hover.
 */
#include "lvbtool/lsp/features.h"

#include "lvbtool/lsp/description_knowledge.h"
#include "lvbtool/lsp/protocol.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

std::u16string W(std::string_view gbk) { return AnsiToWide(gbk); }

// "普通僵尸：僵尸，id 0" and the other names of that id.
std::u16string NameFacts(const NameTable& table, std::u16string_view kind, std::string_view name) {
  const int32_t id = LookupId(table, name);
  if (id < 0) return u"";
  std::u16string text = W(name) + u"：" + std::u16string(kind) + u"，id " + DecimalText(id);
  const std::string_view canonical = CanonicalName(table, id);
  if (canonical != name) text += u"，是“" + W(canonical) + u"”的别名";
  std::u16string others;
  for (const NameRow& row : table.Rows())
    if (row.id == id && row.name != name) others += (others.empty() ? u"" : u"、") + W(row.name);
  if (!others.empty()) text += u"\n同一个" + std::u16string(kind) + u"的其他写法：" + others;
  return text;
}

std::u16string ValueFacts(const std::optional<KeyAt>& key, std::string_view value) {
  // A known key settles the table: a name that belongs to another table gets no text here, and
  // neither does a key whose rule has no table. For an unknown key the first table below that has
  // the name wins.
  if (key) return key->rule->names ? NameFacts(*key->rule->names, KindOfNames(*key->rule->names), value) : u"";
  // Under a key the server does not know, any table may be meant.
  for (const NameTable* table : {&ZombieNames, &PlantNames, &SceneNames, &DifficultyNames})
    if (auto text = NameFacts(*table, KindOfNames(*table), value); !text.empty()) return text;
  return u"";
}

Json HoverJson(const OpenDescription& d, size_t line, ByteSpan span, const std::u16string& text,
               PositionEncoding encoding) {
  if (text.empty()) return Json();
  return Json::Object({{"contents", Json::Object({{"kind", "plaintext"}, {"value", Json(std::u16string_view(text))}})},
                       {"range", RangeJson(d.Document(), line, span, encoding)}});
}

}  // namespace

Json Hover(const OpenDescription& d, Position position, PositionEncoding encoding) {
  if (position.line >= d.LineCount()) return Json();
  const size_t line = position.line;
  const size_t cursor = d.Document().Byte(line, position.character, encoding);
  const DescriptionLine& parts = d.Parts(line);
  if (parts.kind == DescriptionLine::Kind::kSection) {
    const SectionRule* section = FindSectionRule(d.Gbk(line, parts.name));
    if (!section || !parts.name.Holds(cursor)) return Json();
    std::u16string text = u"[" + W(section->name) + u"]\n" + std::u16string(section->help);
    return HoverJson(d, line, parts.name, text, encoding);
  }
  if (parts.kind != DescriptionLine::Kind::kEntry) return Json();
  const std::string key = d.Gbk(line, parts.name);
  const auto rule = FindKeyAt(d.SectionName(line), key);
  // Holds counts a span's end as inside it. In "a=1" the offset 1 is both the end of the key and
  // the '=', and it shows the key's help; the value answers from offset 2.
  if (parts.name.Holds(cursor) && (parts.equals == std::string_view::npos || cursor <= parts.equals)) {
    if (!rule) return Json();
    return HoverJson(d, line, parts.name, W(key) + u"（[" + W(rule->rule->section) + u"]）\n" + KeyHelp(*rule),
                     encoding);
  }
  if (parts.equals == std::string_view::npos || cursor <= parts.equals || !parts.value.Holds(cursor)) return Json();
  ByteSpan span = parts.value;
  // An unknown key may hold a list, so its value is split as well. Items do not share offsets,
  // since the next one starts a byte after the comma, so one item at most replaces the span.
  if (!rule || IsList(*rule->rule))
    for (const ByteSpan& item : ValueItems(d.Line(line), parts.value))
      if (item.Holds(cursor)) span = item;
  return HoverJson(d, line, span, ValueFacts(rule, d.Gbk(line, span)), encoding);
}
