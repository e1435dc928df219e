/*
 * Builds the printable lists of the names that the format's rules accept, grouped into four kinds.
 * NameKinds takes each table from the rule that reads it and heads it with a title that Title
 * builds from the rules themselves; NamesListing then prints one kind's table under that title.
 */
#include "report/names.h"

#include "description/format_rules.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

// "背景：[基础信息] 关卡背景": the keys that take names of the table.
std::u16string Title(std::u16string_view what, const NameTable& table) {
  std::u16string keys;
  for (const KeyRule& rule : KeyRules()) {
    // Rules match a table by its address, not its contents, so `table` must be the very object the
    // rules point to.
    if (rule.names != &table) continue;
    const bool perZombie = rule.kind == KeyKind::kWaveZombieType;
    // Only the first key brings its section along; later ones follow after 、 without theirs.
    keys += (keys.empty() ? u"[" + AnsiToWide(rule.section) + u"] " : u"、") + (perZombie ? u"第w波僵尸n" : u"") +
            AnsiToWide(rule.key);
  }
  return std::u16string(what) + u"：" + keys;
}

}  // namespace

std::u16string NamesListing(const NameKind& kind) {
  std::u16string text = std::u16string(kind.title) + u"\n";
  for (const IdNames& id : NamesById(*kind.table)) {
    text += DecimalText(id.id) + u"\t" + AnsiToWide(id.names[0]);
    for (size_t n = 1; n < id.names.size(); ++n) text += (n == 1 ? u"\t别名：" : u"、") + AnsiToWide(id.names[n]);
    text += u"\n";
  }
  return text;
}

const std::vector<NameKind>& NameKinds() {
  // The tables are the ones the rules read names with.
  static const std::vector<NameKind> kinds = [] {
    const NameTable* scene = RuleOfKind(KeyKind::kSceneName).names;
    const NameTable* difficulty = RuleOfKind(KeyKind::kDifficultyName).names;
    const NameTable* zombie = RuleOfKind(KeyKind::kWaveZombieType).names;
    const NameTable* plant = RuleOfKind(KeyKind::kSlotList).names;
    // NameKind::title is a view, so the strings it looks at must live as long as `kinds`; static
    // keeps them.
    static const std::u16string titles[] = {
        Title(KindOfNames(*scene), *scene),
        Title(std::u16string(KindOfNames(*difficulty)) + u"（区分大小写）", *difficulty),
        Title(KindOfNames(*zombie), *zombie), Title(KindOfNames(*plant), *plant)};
    return std::vector<NameKind>{{"scenes", titles[0], scene},
                                 {"difficulties", titles[1], difficulty},
                                 {"zombies", titles[2], zombie},
                                 {"plants", titles[3], plant}};
  }();
  return kinds;
}
