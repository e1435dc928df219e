/*
 * Answers a completion request with the section names, key names or values that fit at the cursor.
 * Completion turns the position into a byte offset, and the shape of the line decides which one of
 * SectionNames, Names and Keys runs. They share a Context, whose Add turns a suggestion into a
 * JSON item with the text edit that applies it. Items are ranked in the order they are added, so
 * the order of the calls is the order the user sees.
 */
#include "lvbtool/lsp/features.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>

#include "description/keys.h"
#include "lvbtool/lsp/description_knowledge.h"
#include "lvbtool/lsp/protocol.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

// CompletionItemKind values.
constexpr int kKindModule = 9, kKindProperty = 10, kKindValue = 12, kKindEnumMember = 20;

// The state of one request. It holds the description by reference, so it must not outlive it; line
// and cursor are fixed while items grows.
struct Context {
  const OpenDescription& d;
  size_t line;
  // A byte offset in the line, not a character count; spans are in the same unit and are converted
  // by encoding when the range is written.
  size_t cursor;
  PositionEncoding encoding;
  Json items = Json::Array();

  void Add(std::u16string label, int kind, std::u16string detail, std::u16string newText, ByteSpan replace,
           std::u16string labelDescription = u"") {
    // Clients take an edit only over a range that holds the cursor.
    replace = {std::min(replace.begin, cursor), std::max(replace.end, cursor)};
    // Clients sort this as text. The large base keeps the width equal, so item 9 (1000009) stays
    // before item 10 (1000010), where plain "9" would sort after "10".
    const std::string sortText = std::to_string(1000000 + items.Items().size());
    Json item = Json::Object({{"label", Json(std::u16string_view(label))},
                              {"kind", kind},
                              {"detail", Json(std::u16string_view(detail))},
                              {"sortText", sortText},
                              {"filterText", Json(std::u16string_view(label))},
                              {"textEdit", Json::Object({{"range", RangeJson(d.Document(), line, replace, encoding)},
                                                         {"newText", Json(std::u16string_view(newText))}})}});
    if (!labelDescription.empty())
      item.Set("labelDetails", Json::Object({{"description", Json(std::u16string_view(labelDescription))}}));
    items.Push(std::move(item));
  }
};

std::u16string W(std::string_view gbk) { return AnsiToWide(gbk); }

// `open` is the offset of the '['. With a ']' further on, the text between the brackets is
// replaced and the bracket kept; without one, the rest of the content is replaced and the new text
// brings its own ']'.
void SectionNames(Context& c, size_t open) {
  const std::string_view line = c.d.Line(c.line);
  const size_t close = line.find(']', open + 1);
  const ByteSpan replace{open + 1, close == std::string_view::npos ? c.d.Parts(c.line).content.end : close};
  for (const SectionRule& s : SectionRules())
    c.Add(W(s.name), kKindModule, std::u16string(s.help), W(s.name) + (close == std::string_view::npos ? u"]" : u""),
          replace);
}

// Offers the names and words the key's rule accepts. In a list the edit covers one item, so with
// the cursor in the second item of 荷叶,向日 the 荷叶 stays.
void Names(Context& c, const KeyAt& key, size_t cursor) {
  const DescriptionLine& parts = c.d.Parts(c.line);
  ByteSpan replace = parts.value;
  // In the blanks between '=' and the value the name is inserted at the cursor and overwrites
  // nothing.
  if (cursor < replace.begin) replace = {cursor, cursor};
  if (IsList(*key.rule)) {
    const auto items = ValueItems(c.d.Line(c.line), parts.value);
    // Relies on ValueItems returning at least one span, even for an empty value.
    if (cursor > parts.value.end) replace = items.back();  // in the blanks after the list
    // There is no break, so if two neighbouring items both hold the cursor, the later one is
    // replaced.
    for (const ByteSpan& item : items)
      if (item.Holds(cursor)) replace = item;
  }
  if (const NameTable* table = key.rule->names) {
    const std::u16string kind(KindOfNames(*table));
    for (const NameRow& row : table->Rows()) {
      const std::string_view canonical = CanonicalName(*table, row.id);
      const std::u16string id = u"id " + DecimalText(row.id);
      // A row whose name is not the canonical one for its id is an alias. Choosing it writes the
      // alias itself; the canonical name is just shown beside it.
      if (canonical == row.name)
        c.Add(W(row.name), kKindEnumMember, kind + u"，" + id, W(row.name), replace, id);
      else
        c.Add(W(row.name), kKindEnumMember, kind + u"，" + id + u"，“" + W(canonical) + u"”的别名", W(row.name),
              replace, u"别名 → " + W(canonical));
    }
  }
  for (std::string_view word : WordsFor(*key.rule)) c.Add(W(word), kKindValue, KeyHelp(key), W(word), replace);
}

// The keys of the section not yet written in it; in 波数信息 the zombie keys
// that come next: the row of the zombie above the cursor, the following
// zombie of its wave, and the first zombie of the next wave. Only keys that
// will be read: no wave past 关卡总波数 (nor past the most a compile takes),
// no zombie after a gap.
void Keys(Context& c, size_t cursor) {
  const auto header = c.d.SectionHeader(c.line);
  if (!header) return;
  const SectionRule* section = FindSectionRule(c.d.Gbk(*header, c.d.Parts(*header).name));
  if (!section) return;
  const DescriptionLine& parts = c.d.Parts(c.line);
  const bool hasEquals = parts.equals != std::string_view::npos;
  ByteSpan replace = parts.kind == DescriptionLine::Kind::kBlank ? ByteSpan{cursor, cursor} : parts.name;
  // A cursor in the indentation before a key inserts there and leaves the key as it is.
  if (cursor < replace.begin) replace = {cursor, cursor};

  const auto sectionLines = [&](auto&& visit) {
    for (size_t l = *header + 1; l < c.d.LineCount() && c.d.SectionHeader(l) == header; ++l) {
      // The line being edited is left out, so the key already on it is not counted as written and
      // can still be offered.
      if (l == c.line) continue;
      const DescriptionLine p = c.d.Parts(l);
      if (p.kind == DescriptionLine::Kind::kEntry) visit(l, c.d.Gbk(l, p.name));
    }
  };
  // The zombie above the cursor: the last wave key before it.
  int64_t currentWave = 0, currentZombie = 0;
  // Walks upward from the line before the cursor to the one after the header. Testing before the
  // decrement keeps the unsigned index from wrapping.
  for (size_t l = c.line; l > *header + 1;) {
    --l;
    const DescriptionLine p = c.d.Parts(l);
    if (p.kind != DescriptionLine::Kind::kEntry) continue;
    if (const auto wave = ParseWaveZombieKey(c.d.Gbk(l, p.name))) {
      currentWave = wave->wave, currentZombie = wave->zombie;
      break;
    }
  }
  // With no wave key above the cursor, suggestions start at wave 1.
  const int64_t wave = currentWave > 0 ? currentWave : 1;
  const std::vector<const KeyRule*> fixed = FixedKeysOf(*section);
  std::set<const KeyRule*> written;
  std::map<int64_t, std::set<int64_t>> types, rows;  // of this wave and the next only
  sectionLines([&](size_t, const std::string& key) {
    if (const auto k = ParseWaveZombieKey(key)) {
      // Zombies below the cursor count as well, so a number used further down is not offered
      // again.
      if (k->wave == wave || k->wave == wave + 1)
        (k->rule->kind == KeyKind::kWaveZombieType ? types : rows)[k->wave].insert(k->zombie);
    } else if (const KeyRule* rule = FindKeyRule(section->name, key)) {
      // Rules are compared by address, so FindKeyRule and FixedKeysOf must point into the same
      // table.
      written.insert(rule);
    }
  });
  // On a line that already has its '=', just the name is replaced, so no second '=' appears and
  // the value survives.
  const auto add = [&](const std::string& key, const std::u16string& help) {
    c.Add(W(key), kKindProperty, help, W(key) + (hasEquals ? u"" : u"="), replace);
  };
  if (section->name == keys::kWaveInformation && currentWave < INT32_MAX) {
    // The lowest number without a type: 3 for zombies 1, 2 and 4, and 1 for a wave with none,
    // since types[w] then creates an empty set.
    const auto nextZombie = [&](int64_t w) {
      int64_t n = 1;
      while (types[w].count(n)) ++n;
      return n;
    };
    std::vector<std::pair<int64_t, int64_t>> typeKeys;
    // Set when the zombie above the cursor has a type, has no row yet and has no gap before it.
    // With types 1 and 3 and the cursor below zombie 3, nextZombie gives 2, so no row is offered.
    std::optional<int64_t> rowOf;
    // A zombie after a gap is not read, nor is its row.
    if (currentWave > 0 && types[wave].count(currentZombie) && !rows[wave].count(currentZombie) &&
        nextZombie(wave) > currentZombie)
      rowOf = currentZombie;
    typeKeys.push_back({wave, nextZombie(wave)});
    if (currentWave > 0) typeKeys.push_back({wave + 1, nextZombie(wave + 1)});
    const int32_t count = c.d.File().ReadProfileInt(keys::kWaveInformation, keys::kWaveCount, 0);
    // The bounds are checked before the casts to int32_t. A count of 0 offers no wave key at all,
    // since w is at least 1.
    const auto offer = [&](int64_t w, int64_t n, std::string_view suffix) {
      if (n > INT32_MAX || w < 1 || w > count || w > kMaxWaveCount) return;
      const std::string key = WaveZombieKey(static_cast<int32_t>(w), static_cast<int32_t>(n)) + std::string(suffix);
      if (const auto at = FindKeyAt(section->name, key)) add(key, KeyHelp(*at));
    };
    if (rowOf) offer(wave, *rowOf, keys::kRowSuffix);
    // Below 第1波僵尸1类型 in a level of two waves, the order is the row of zombie 1, then 第1波僵尸2类型,
    // then 第2波僵尸1类型.
    for (const auto& [w, n] : typeKeys) offer(w, n, keys::kTypeSuffix);
  }
  for (const KeyRule* k : fixed)
    if (!written.count(k)) add(std::string(k->key), std::u16string(k->help));
}

}  // namespace

// A line past the end of the text gives an empty list, not an error.
Json Completion(const OpenDescription& d, Position position, PositionEncoding encoding) {
  const size_t cursor =
      position.line < d.LineCount() ? d.Document().Byte(position.line, position.character, encoding) : 0;
  Context c{d, position.line, cursor, encoding};
  if (position.line < d.LineCount()) {
    const std::string_view line = d.Line(position.line);
    const DescriptionLine& parts = d.Parts(position.line);
    const size_t start = parts.content.begin;
    // The kBlank test must come first, as line[start] may not exist on a blank line. The cursor
    // has to be after '[' with no ']' in between: behind a closed header this is false.
    const bool opensSection = parts.kind != DescriptionLine::Kind::kBlank && line[start] == '[' && cursor > start &&
                              line.substr(start, cursor - start).find(']') == std::string_view::npos;
    if (opensSection) {
      SectionNames(c, start);
    } else if (parts.kind == DescriptionLine::Kind::kEntry && parts.equals != std::string_view::npos &&
               cursor > parts.equals) {
      // After the '=' of an unknown key nothing is offered; it does not fall back to key names.
      if (const auto key = FindKeyAt(d.SectionName(position.line), d.Gbk(position.line, parts.name)))
        Names(c, *key, cursor);
    } else {
      Keys(c, cursor);
    }
  }
  // isIncomplete is false, so the client may filter this list itself while the user types on.
  return Json::Object({{"isIncomplete", false}, {"items", std::move(c.items)}});
}
