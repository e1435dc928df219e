/*
 * Runs the names command in memory and checks its output against the name tables, then checks that
 * the rest of the tool reads those same names. Listed turns the printed text back into rows of id
 * and GBK name, which are sorted to compare with TableRows. For the round trip, LevelWith builds a
 * small level around one name and IdIn pulls the resulting id out of whatever was read. Both
 * depend on the same kind words, with plants as the case left over in IdIn.
 */
#include "lvbtool/names_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "compiled/level_reader.h"
#include "description/read_description.h"
#include "lvbtool/commands.h"
#include "report/decompile.h"
#include "report/lint.h"
#include "report/names.h"
#include "test_support.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

using Rows = std::vector<std::pair<int32_t, std::string>>;  // id, GBK name

// The fresh ToolIo has no flushOut, so the whole output stays in io.out, and gbkTerminal is false,
// so it is UTF-8.
std::string Names(const std::vector<std::string>& args, int& exit) {
  ToolIo io;
  std::vector<std::string> line = {"names"};
  line.insert(line.end(), args.begin(), args.end());
  exit = RunLvbtool(line, io);
  return io.out;
}

// The rows a listing shows: "id<TAB>name" and "<TAB>别名：a、b".
Rows Listed(const std::string& utf8) {
  Rows rows;
  std::istringstream in(utf8);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;  // a heading or the gap between lists
    const int32_t id = std::stoi(line.substr(0, tab));
    // Decoded first, so that the separators below are single UTF-16 units.
    std::u16string rest = DecodeUtf8Lenient(line.substr(tab + 1));
    const size_t aliasTab = rest.find(u'\t');
    // Without a second tab aliasTab is npos and substr takes the whole rest as the name.
    rows.emplace_back(id, Gbk(rest.substr(0, aliasTab)));
    if (aliasTab == std::u16string::npos) continue;
    std::u16string aliases = rest.substr(aliasTab + 1);
    EXPECT_TRUE(aliases.starts_with(u"别名：")) << line;
    aliases = aliases.substr(3);
    for (size_t start = 0;;) {
      // For the aliases "a、b" the first stop is 1 and gives a; start becomes 2, no separator
      // follows, and the rest, b, is the last row.
      const size_t stop = aliases.find(u'、', start);
      rows.emplace_back(id, Gbk(aliases.substr(start, stop - start)));
      if (stop == std::u16string::npos) break;
      start = stop + 1;
    }
  }
  return rows;
}

// Pairs compare by id and then by name, so order stops mattering while a missing or doubled row
// still shows.
Rows Sorted(Rows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

Rows TableRows(const NameTable& table) {
  Rows rows;
  for (const NameRow& row : table.Rows()) rows.emplace_back(row.id, std::string(row.name));
  return rows;
}

TEST(NamesTest, EachKindListsExactlyItsTable) {
  Rows all;
  for (const NameKind& kind : NameKinds()) {
    int exit = -1;
    const Rows listed = Listed(Names({std::string(kind.word)}, exit));
    EXPECT_EQ(exit, kExitOk);
    // Every row of the table, each id's canonical name first.
    EXPECT_EQ(Sorted(listed), Sorted(TableRows(*kind.table))) << kind.word;
    // The search always ends on a row, since the id comes from the same listing.
    for (const auto& [id, name] : listed) {
      const auto first =
          std::find_if(listed.begin(), listed.end(), [wanted = id](const auto& r) { return r.first == wanted; });
      EXPECT_EQ(first->second, CanonicalName(*kind.table, id));
    }
    all.insert(all.end(), listed.begin(), listed.end());
  }
  int exit = -1;
  EXPECT_EQ(Sorted(Listed(Names({}, exit))), Sorted(all));  // no kind: all four
  EXPECT_EQ(exit, kExitOk);
  Names({"monsters"}, exit);
  EXPECT_EQ(exit, kExitUsage);
}

// A valid level with `name` put where names of `kind` go.
std::string LevelWith(std::string_view kind, const std::string& name) {
  const std::string scene = kind == "scenes" ? name : Gbk(u"枫威湖");
  const std::string difficulty = kind == "difficulties" ? name : "Easy";
  const std::string zombie = kind == "zombies" ? name : Gbk(u"普通僵尸");
  std::string text = Gbk(u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=") + scene +
                     Gbk(u"\n关卡难度=") + difficulty + Gbk(u"\n[波数信息]\n关卡总波数=1\n第1波僵尸1类型=") + zombie +
                     "\n";
  // One plant goes into all four card lists, so a single read tests the name under each key.
  if (kind == "plants")
    text += Gbk(u"[卡片信息]\n卡槽卡片=") + name + Gbk(u"\n禁用卡片=") + name + Gbk(u"\n未拥有卡片=") + name +
            Gbk(u"\n强制携带卡片=") + name + "\n";
  return text;
}

// The id the level holds where names of `kind` go, or -1.
int32_t IdIn(std::string_view kind, const DescribedLevel& level) {
  if (kind == "scenes") return level.basicInfo.sceneId;
  if (kind == "difficulties") return level.basicInfo.difficultyId;
  if (kind == "zombies") return level.waveList.empty() ? -1 : static_cast<int32_t>(level.waveList[0].zombieId);
  // The sign is tested before slot serves as an index into the other lists.
  const int32_t slot = level.cardInfo.slotCards[0];
  // Every list marked the same plant.
  if (slot < 0 || level.cardInfo.allowedCards[slot] != 0 || level.cardInfo.ownedCards[slot] != 0 ||
      level.cardInfo.forcedCards[slot] != 1)
    return -1;
  return slot;
}

TEST(NamesTest, TheReaderLintAndTheDecompilerAgreeOnEveryName) {
  for (const NameKind& kind : NameKinds()) {
    for (const NameRow& row : kind.table->Rows()) {
      SCOPED_TRACE(std::string(kind.word) + " " + EncodeUtf8(AnsiToWide(row.name)));
      const std::string text = LevelWith(kind.word, std::string(row.name));
      const DescriptionFile file = DescriptionFile::FromBytes(text);
      DescribedLevel level;
      ASSERT_FALSE(ReadDescription(file, level));
      EXPECT_EQ(IdIn(kind.word, level), row.id);
      EXPECT_TRUE(LintDescription(file).empty());
      // Decompiled, the level names the id by its canonical name, which reads back as the same id.
      const auto compiled = ReadCompiledLevel(level.document->Serialize(0));
      ASSERT_TRUE(std::holds_alternative<CompiledLevel>(compiled));
      const auto written = WriteDescription(std::get<CompiledLevel>(compiled));
      ASSERT_TRUE(std::holds_alternative<WrittenDescription>(written));
      const std::string& again = std::get<WrittenDescription>(written).bytes;
      // The equals sign and the line end pin the whole value, so a longer name that merely
      // contains this one does not match.
      EXPECT_NE(again.find("=" + std::string(CanonicalName(*kind.table, row.id)) + "\r\n"), std::string::npos);
      DescribedLevel reread;
      ASSERT_FALSE(ReadDescription(DescriptionFile::FromBytes(again), reread));
      EXPECT_EQ(IdIn(kind.word, reread), row.id);
    }
  }
}

}  // namespace
