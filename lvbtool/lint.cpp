/*
 * Finds what in a description would be ignored, cut short or rejected when it is read, and gives
 * each finding its line. A Linter walks the sections in file order and checks their keys and
 * values against the known names. The keys of single zombies are set aside on the way, because
 * whether one is read depends on the others of its wave; CheckWaves judges them after the walk.
 * Names that fail are compared once more as UTF-8 bytes, to tell a wrong encoding from a wrong
 * word.
 */
#include "lvbtool/lint.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "text/cp936.h"
#include "description/keys.h"
#include "description/name_tables.h"
#include "text/unicode.h"

namespace {

std::u16string W(std::string_view gbk) { return AnsiToWide(gbk); }

// Folding works on UTF-16 units because the second byte of a GBK character can equal an ASCII
// letter; folding the bytes would turn it into another character. Only A to Z change.
std::u16string Folded(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& u : out)
    if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u + 32);
  return out;
}

// Edit distance in a single row: before step i, row[j] is the distance from the first i - 1 units
// of `a` to the first j of `b`, and `diagonal` keeps the value that was just overwritten. For "ab"
// against "b" the row goes 0 1, then 1 1, then 2 1, so the result is 1.
size_t Distance(std::u16string_view a, std::u16string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The name of `names` whose UTF-8 bytes, read as GBK, are these bytes.
std::optional<std::string> Utf8Twin(std::string_view bytes, const std::vector<std::string_view>& names) {
  for (std::string_view name : names) {
    std::string utf8 = EncodeUtf8(AnsiToWide(name));
    ReplaceLoneLeadBytes(utf8.data(), utf8.size());
    // A name whose UTF-8 and GBK bytes are the same, as in plain ASCII, is no twin: its encoding
    // cannot be the reason it was not found.
    if (utf8 == bytes && utf8 != name) return std::string(name);
  }
  return std::nullopt;
}

std::vector<std::string_view> TableNames(const NameTable& table) {
  std::vector<std::string_view> names;
  for (const NameRow& row : table.Rows()) names.push_back(row.name);
  return names;
}

struct WaveKey {
  int64_t wave, zombie;
  bool isType;  // else a row key
};

// 第<w>波僵尸<n>类型 or 行数, numbers in plain decimal as the reader builds them.
std::optional<WaveKey> ParseWaveKey(std::string_view key) {
  // Takes a number off the front of `rest`. At most ten digits are read, so stoll cannot overflow;
  // an eleventh stays in `rest` and fails the comparison that follows. Zero and leading zeros are
  // refused, so "01" is no number here.
  const auto number = [&](std::string_view& rest) -> std::optional<int64_t> {
    size_t n = 0;
    while (n < rest.size() && n < 10 && rest[n] >= '0' && rest[n] <= '9') ++n;
    if (n == 0 || (rest[0] == '0')) return std::nullopt;
    const int64_t v = std::stoll(std::string(rest.substr(0, n)));
    rest.remove_prefix(n);
    return v;
  };
  if (key.substr(0, keys::kWavePrefix.size()) != keys::kWavePrefix) return std::nullopt;
  std::string_view rest = key.substr(keys::kWavePrefix.size());
  const auto wave = number(rest);
  if (!wave || rest.substr(0, keys::kWaveZombie.size()) != keys::kWaveZombie) return std::nullopt;
  rest.remove_prefix(keys::kWaveZombie.size());
  const auto zombie = number(rest);
  if (!zombie) return std::nullopt;
  if (rest == keys::kTypeSuffix) return WaveKey{*wave, *zombie, true};
  if (rest == keys::kRowSuffix) return WaveKey{*wave, *zombie, false};
  return std::nullopt;
}

// Keeps a reference to the description, which must outlive it. Run moves the findings out, so a
// Linter is good for one run.
class Linter {
 public:
  explicit Linter(const DescriptionFile& f) : file(f), sections(f.Sections()) {}

  std::vector<LintFinding> Run() {
    for (const auto& section : sections) CheckSection(section);
    CheckWaves();
    // CheckWaves adds its findings last, whatever their lines. The stable sort puts them in place
    // and keeps findings on the same line in the order they were made.
    std::stable_sort(findings.begin(), findings.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
    return std::move(findings);
  }

 private:
  void Report(uint32_t line, std::u16string message) {
    LintFinding finding{};
    finding.line = line;
    finding.message = std::move(message);
    findings.push_back(std::move(finding));
  }

  // The lookup is by exact spelling, so it needs the name as KnownSection returns it. The wave
  // section lists only its count here; its numbered keys are left to ParseWaveKey.
  static const std::vector<std::string_view>& KnownKeys(std::string_view section) {
    static const std::map<std::string_view, std::vector<std::string_view>> known = {
        {keys::kFileInformation, {keys::kLevelName, keys::kAuthor, keys::kDescription}},
        {keys::kBasicInformation,
         {keys::kScene, keys::kDifficulty, keys::kRoute, keys::kSlotVoid, keys::kCartVoid, keys::kSunVoid,
          keys::kBonusVoid, keys::kSlotBonus, keys::kSunBonus, keys::kCartBonus, keys::kPassiveBonus,
          keys::kActiveBonus, keys::kStartingSun}},
        {keys::kWaveInformation, {keys::kWaveCount}},
        {keys::kCardInformation,
         {keys::kSlotCount, keys::kNoCardSelection, keys::kNoZombiePreview, keys::kSlotCards, keys::kBannedCards,
          keys::kNotOwnedCards, keys::kForcedCards}},
    };
    static const std::vector<std::string_view> none;
    const auto it = known.find(section);
    return it == known.end() ? none : it->second;
  }

  // Returns the table's spelling and not the file's, so that later comparisons with the section
  // constants can be exact.
  std::optional<std::string_view> KnownSection(std::string_view name) const {
    for (std::string_view s : {keys::kFileInformation, keys::kBasicInformation, keys::kWaveInformation, keys::kCardInformation})
      if (Folded(W(s)) == Folded(W(name))) return s;
    return std::nullopt;
  }

  std::u16string Nearest(std::string_view key, const std::vector<std::string_view>& candidates) const {
    const std::u16string k = W(key);
    std::u16string best;
    size_t bestDistance = SIZE_MAX;
    for (std::string_view c : candidates) {
      const size_t d = Distance(Folded(k), Folded(W(c)));
      if (d < bestDistance) bestDistance = d, best = W(c);
    }
    // The limit grows with the length of the name found: up to 3 units allow a distance of 1, 6
    // units allow 3. On a tie the earlier candidate stays.
    if (best.empty() || bestDistance > std::max<size_t>(1, best.size() / 2)) return u"";
    return u"（是不是想写“" + best + u"”？）";
  }

  void CheckSection(const DescriptionFile::SectionView& section) {
    if (section.line == 0) {
      if (!section.entries.empty())
        Report(section.entries[0].line, u"第一个节之前的条目不会被读取");
      return;
    }
    const auto known = KnownSection(section.name);
    // Tested before the unknown name, so a repeated section gets one finding. Its entries are
    // skipped, and its zombie keys never reach CheckWaves.
    if (section.shadowed) {
      Report(section.line, u"节“" + W(section.name) + u"”重复出现；只读取第一个，这一节的内容被忽略");
      return;
    }
    if (!known) {
      std::vector<std::string_view> all = {keys::kFileInformation, keys::kBasicInformation, keys::kWaveInformation,
                                           keys::kCardInformation};
      if (const auto twin = Utf8Twin(section.name, all)) {
        Report(section.line, u"节名“" + W(*twin) + u"”是按 UTF-8 写的；文件按 GBK 读取，所以找不到这一节");
      } else {
        Report(section.line, u"未知的节“" + W(section.name) + u"”，不会被读取" + Nearest(section.name, all));
      }
      return;
    }
    std::map<std::u16string, uint32_t> seen;
    for (const auto& entry : section.entries) {
      const std::u16string folded = Folded(W(entry.key));
      // A repeated key is not checked further, as its value has no effect. Unknown keys are
      // remembered too, so their repeats are reported as repeats.
      if (const auto it = seen.find(folded); it != seen.end()) {
        Report(entry.line, u"键“" + W(entry.key) + u"”在第 " + DecimalText(it->second) + u" 行已经出现；只有第一次的值有效");
        continue;
      }
      seen.emplace(folded, entry.line);
      if (entry.valueCut) Report(entry.line, u"值超过 20479 字节，后面的部分被截掉");
      CheckEntry(*known, entry);
    }
  }

  void CheckEntry(std::string_view section, const DescriptionFile::EntryView& entry) {
    const auto& knownKeys = KnownKeys(section);
    const bool isKnown = std::any_of(knownKeys.begin(), knownKeys.end(),
                                     [&](std::string_view k) { return Folded(W(k)) == Folded(W(entry.key)); });
    // Must come before the unknown-key report, since the numbered keys are not in the known list.
    // They are only stored here; no single entry shows whether its wave has a gap before it.
    if (section == keys::kWaveInformation && !isKnown) {
      if (const auto wk = ParseWaveKey(entry.key)) {
        waveKeys.push_back({*wk, entry.line, entry.value});
        return;
      }
    }
    if (!isKnown) {
      std::vector<std::string_view> candidates = knownKeys;
      if (const auto twin = Utf8Twin(entry.key, candidates)) {
        Report(entry.line, u"键“" + W(*twin) + u"”是按 UTF-8 写的；文件按 GBK 读取，所以这个键不会被找到");
      } else {
        std::u16string hint = Nearest(entry.key, candidates);
        if (section == keys::kWaveInformation && hint.empty())
          hint = u"（僵尸的键写作“第1波僵尸1类型”和“第1波僵尸1行数”，数字前不带 0）";
        Report(entry.line, u"未知的键“" + W(entry.key) + u"”，不会被读取" + hint);
      }
      return;
    }
    const std::string& v = entry.value;
    const auto name = [&](const NameTable& table, std::u16string_view what) {
      // An empty value gets no finding; a negative id means the table lacks the name.
      if (v.empty() || LookupId(table, v) >= 0) return;
      if (const auto twin = Utf8Twin(v, TableNames(table)))
        Report(entry.line, u"“" + W(*twin) + u"”是按 UTF-8 写的；文件按 GBK 读取，所以认不出这个" + std::u16string(what));
      else
        Report(entry.line, u"“" + W(v) + u"”不是已知的" + std::u16string(what));
    };
    // 是 and 否 both say what they mean; anything else reads as if unwritten.
    const auto word = [&](std::string_view expected) {
      if (!v.empty() && v != keys::kYes && v != keys::kNo)
        Report(entry.line, u"“" + W(v) + u"”不是“是”或“否”，读作不写：只有“" + W(expected) + u"”会改变这个开关");
    };
    if (entry.key == keys::kScene) name(SceneNames, u"背景名");
    if (entry.key == keys::kDifficulty) name(DifficultyNames, u"难度名（区分大小写）");
    for (std::string_view k : {keys::kSlotVoid, keys::kCartVoid, keys::kSunVoid, keys::kBonusVoid})
      if (entry.key == k) word(keys::kYes);
    // For these two switches 否 is the word that has an effect, the reverse of the group above.
    for (std::string_view k : {keys::kNoCardSelection, keys::kNoZombiePreview})
      if (entry.key == k) word(keys::kNo);
    if (entry.key == keys::kSlotCards) CheckSlots(entry);
    for (std::string_view k : {keys::kBannedCards, keys::kNotOwnedCards, keys::kForcedCards})
      if (entry.key == k) CheckMarks(entry);
  }

  // Empty items are kept, so positions stay true: "a,,b" gives three items and "a," gives two. An
  // empty value would give one empty item, which is why the callers return early on it.
  static std::vector<std::string> Items(const std::string& value) {
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t comma; (comma = value.find(',', start)) != std::string::npos; start = comma + 1)
      items.push_back(value.substr(start, comma - start));
    items.push_back(value.substr(start));
    return items;
  }

  static std::u16string Join(const std::vector<std::string>& items, size_t from) {
    std::u16string out;
    for (size_t i = from; i < items.size(); ++i) out += (i > from ? u"，" : u"") + (u"“" + W(items[i]) + u"”");
    return out;
  }

  void CheckSlots(const DescriptionFile::EntryView& entry) {
    if (entry.value.empty()) return;
    const auto items = Items(entry.value);
    // The item's position is its slot, so a bad name costs only that slot and the loop goes on. An
    // empty item leaves its slot empty without a finding.
    for (size_t i = 0; i < items.size() && i < 8; ++i)
      if (!items[i].empty() && LookupId(PlantNames, items[i]) < 0)
        Report(entry.line, u"“" + W(items[i]) + u"”不是植物名，卡槽 " + DecimalText(static_cast<int64_t>(i + 1)) + u" 保持为空" +
                               (items[i].find("\xA3\xAC") != std::string::npos ? u"（分隔符要用英文逗号 ,）" : u""));
    if (items.size() > 8) Report(entry.line, u"卡槽只有 8 个，第 9 项起被忽略：" + Join(items, 8));
  }

  // Unlike the slots, this list ends at the first item that is not a plant, so there is at most
  // one finding, and it names everything dropped after that item. With the second of four items
  // wrong, the third and fourth are listed.
  void CheckMarks(const DescriptionFile::EntryView& entry) {
    if (entry.value.empty()) return;
    const auto items = Items(entry.value);
    for (size_t i = 0; i < items.size(); ++i) {
      if (LookupId(PlantNames, items[i]) >= 0) continue;
      std::u16string message = u"列表在“" + W(items[i]) + u"”处结束（不是植物名）";
      if (items[i].find("\xA3\xAC") != std::string::npos) message += u"（分隔符要用英文逗号 ,）";
      if (i + 1 < items.size()) message += u"；之后的 " + Join(items, i + 1) + u" 被丢弃";
      Report(entry.line, message);
      return;
    }
  }

  void CheckWaves() {
    // Without a count this is 0, and every numbered key then lies outside the level.
    const int32_t waveCount = file.ReadProfileInt(keys::kWaveInformation, keys::kWaveCount, 0);
    std::map<int64_t, std::set<int64_t>> types;  // wave -> zombie numbers with a type
    for (const auto& k : waveKeys)
      if (k.key.isType && !k.value.empty()) types[k.key.wave].insert(k.key.zombie);
    std::map<int64_t, int64_t> gap;  // wave -> the first zombie number without a type
    for (auto& [wave, numbers] : types) {
      // Types at 1, 2 and 4 give a gap of 3: zombies 1 and 2 are read, while 4 comes after the gap
      // and is not. A type key with an empty value does not fill its number.
      int64_t g = 1;
      while (numbers.count(g)) ++g;
      gap[wave] = g;
    }
    for (const auto& k : waveKeys) {
      // A wave with no type at all has its gap at 1.
      const int64_t g = gap.count(k.key.wave) ? gap[k.key.wave] : 1;
      const std::u16string where = u"第 " + DecimalText(k.key.wave) + u" 波第 " + DecimalText(k.key.zombie) + u" 个僵尸";
      // The order of the tests matters: each key gets only the first reason that applies, and a
      // zombie's name is looked up only when the key would be read at all.
      if (k.key.wave > waveCount) {
        Report(k.line, where + u"在关卡总波数（" + DecimalText(waveCount) + u"）之外，不会被读取");
      } else if (k.key.zombie > g) {
        // Row keys are held to the same gap as type keys. One exactly at the gap falls to the next
        // test, which says that its type is missing.
        Report(k.line, where + u"排在空缺（第 " + DecimalText(g) + u" 个僵尸没有类型）之后，不会被读取");
      } else if (!k.key.isType && k.key.zombie == g) {
        Report(k.line, where + u"只有行数、没有类型，这一行被忽略");
      } else if (k.key.isType && !k.value.empty() && LookupId(ZombieNames, k.value) < 0) {
        if (const auto twin = Utf8Twin(k.value, TableNames(ZombieNames)))
          Report(k.line, u"“" + W(*twin) + u"”是按 UTF-8 写的；文件按 GBK 读取，编译会以“未定义的僵尸”失败");
        else
          Report(k.line, u"“" + W(k.value) + u"”不是已知的僵尸名，编译会以“未定义的僵尸”失败");
      }
    }
  }

  struct FoundWaveKey {
    WaveKey key;
    uint32_t line;
    std::string value;
  };

  const DescriptionFile& file;
  const std::vector<DescriptionFile::SectionView> sections;
  std::vector<FoundWaveKey> waveKeys;
  std::vector<LintFinding> findings;
};

}  // namespace

std::vector<LintFinding> LintDescription(const DescriptionFile& file) { return Linter(file).Run(); }
