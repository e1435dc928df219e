#include "report/lint.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>

#include "description/description_stream.h"
#include "description/format_rules.h"
#include "description/name_folding.h"
#include "description/read_description.h"
#include "report/compile_fault.h"
#include "report/look_alike.h"
#include "report/misread_encoding.h"
#include "report/nearest_names.h"
#include "report/recovery_note.h"
#include "text/cp936.h"
#include "text/unicode.h"

// Lint runs the section readers with a recorder: what they read and how they
// read it is what a compile does, so every fault and every misread comes
// from the readers themselves. A walk over the file puts each finding on its
// line and reports what no read reached.
//
// The walk also takes the wave section as the compile does (wave_compile.h),
// in place of the wave reader's two million reads of a large level: while the
// list takes every zombie as it comes, every entry of the waves the steps read
// is read, and the walk can tell so as it goes; a type that names no zombie
// is said as the wave reader says it, and left out of the list, as lint's
// reads go on past it. When the list cannot (zombies out of order, a level
// too large), lint starts again the plain way: the readers first, then the
// walk.
//
// A file lint reads itself is streamed as a compile streams it: the zombies'
// lines are compiled as they pass, and the walk goes over the other lines
// with what the stream noted of those (wave_line_notes.h) in their places.
// When the zombies do not come strictly in order, lint reads the whole file.

namespace {

std::u16string W(std::string_view gbk) { return AnsiToWide(gbk); }
std::u16string Quote(std::string_view gbk) { return u"“" + W(gbk) + u"”"; }

// The name of `names` whose UTF-8 bytes, read as GBK, are these bytes.
std::optional<std::string_view> Utf8Twin(std::string_view bytes, const std::vector<std::string_view>& names) {
  for (std::string_view name : names) {
    std::string utf8 = EncodeUtf8(AnsiToWide(name));
    ReplaceLoneLeadBytes(utf8.data(), utf8.size());
    if (utf8 == bytes && utf8 != name) return name;
  }
  return std::nullopt;
}

// "；是不是想写“A”或“B”？" for the names meant, if any; fills `suggestion` with the first.
std::u16string Suggest(const std::vector<std::u16string>& near, std::u16string& suggestion) {
  if (near.empty()) return u"";
  suggestion = near[0];
  std::u16string hint = u"；是不是想写";
  for (size_t i = 0; i < near.size(); ++i) hint += (i ? u"或“" : u"“") + near[i] + u"”";
  return hint + u"？";
}

// What to tell of a name that is none of `names`: the name it was meant to
// be, if one is near; fills `suggestion` with it.
std::u16string NameHint(std::string_view written, std::u16string_view text, const std::vector<std::string_view>& names,
                        std::u16string& suggestion) {
  if (written.empty()) return u"";
  if (const auto alike = FindLookAlike(text, names)) {
    suggestion = alike->name;
    return u"；" + alike->difference + u"，应为“" + alike->name + u"”";
  }
  if (const auto twin = Utf8Twin(written, names)) {
    suggestion = W(*twin);
    return u"；" + Quote(*twin) + u"是按 UTF-8 写的，文件按 GBK 读取";
  }
  return Suggest(NearestNames(text, names), suggestion);
}

std::vector<std::string_view> TableNames(const NameTable& table) {
  std::vector<std::string_view> names;
  for (const NameRow& row : table.Rows()) names.push_back(row.name);
  return names;
}

// A full-width comma inside an item: the author meant two items.
std::u16string CommaHint(std::string_view item) {
  return item.find("\xA3\xAC") != std::string_view::npos ? u"（分隔符要用英文逗号 ,）" : u"";  // ，
}

// Where a finding of the readers goes: the entry a read of that section and
// key finds, else its section's header, else the file.
struct Place {
  std::string_view section;  // GBK, as the rule names it
  std::string key;           // GBK, as the reader asks for it
};
// Places in order, and found by a key that is not copied (a walk asks of
// every zombie's key).
struct PlaceView {
  std::string_view section, key;
};
struct PlaceOrder {
  using is_transparent = void;
  static PlaceView View(const Place& p) { return {p.section, p.key}; }
  static PlaceView View(const PlaceView& p) { return p; }
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    const PlaceView x = View(a), y = View(b);
    // Spelled out: emscripten's libc++ has no three-way comparison of strings.
    return x.section != y.section ? x.section < y.section : x.key < y.key;
  }
};

class Linter final : public ReadRecorder {
 public:
  Linter(const DescriptionFile& f, size_t keepOnLines, bool walkTakesWaves)
      : file(f), keep(keepOnLines), taking(walkTakesWaves) {}
  // The course of a stream, which took the waves before the walk over the
  // lines it kept, `f`.
  Linter(const DescriptionFile& f, size_t keepOnLines, WaveCompile& streamedWaves, const WaveLineNotes& streamNotes)
      : Linter(f, keepOnLines, true) {
    streamed = &streamedWaves;
    notes = &streamNotes;
  }

  // Findings the walk of the lines made past `keep`, counted and not kept.
  size_t Dropped() const { return dropped; }

  // Nothing when the walk could not take the waves: lint them reading first.
  std::optional<std::vector<LintFinding>> Run() {
    DescribedLevel level;
    if (taking) {
      ReadDescription(file, level, this, [&](int32_t count, LevelDocument& document, WaveList& waveList) {
        return TakeWaves(count, document, waveList);
      });
      if (!walked || failed) return std::nullopt;
    } else if (const auto failure = ReadDescription(file, level, this)) {
      // Only a fault the readers cannot read past ends this early: a level
      // too large to hold.
      Fault(*failure, {});
    }
    FinishList();
    if (level.document && !level.document->FitsInCompiledFile())
      Add(0, LintKind::kLevelTooLarge, LintTarget::kFile, TooLargeMessage());
    if (!taking) Walk();
    PlaceReadFindings();
    return InLineOrder();
  }

  // What the readers tell.
  void Read(const KeyRead& read) override {
    FinishList();
    const KeyRule& rule = read.rule;
    if (rule.field.basic == &BasicInfoRecord::waveCount) waveCount = read.stored;
    if (read.value.empty() && !rule.whenAbsent.empty())
      AtKey(read, LintKind::kAbsentKey, LintTarget::kKey, std::u16string(rule.whenAbsent));
    switch (rule.kind) {
      case KeyKind::kYesSwitch:
      case KeyKind::kNoSwitch:
      case KeyKind::kRouteWord:
        if (!read.value.empty() && read.value != rule.word && read.value != rule.otherWord) {
          std::u16string words = Quote(rule.word);
          if (!rule.otherWord.empty()) words += u"或" + Quote(rule.otherWord);
          AtKey(read, LintKind::kNotTheWord, LintTarget::kValue,
                Quote(read.value) + u"不是" + words + u"，读作不写：只有" + Quote(rule.word) + u"会改变这个设置");
        }
        break;
      case KeyKind::kInteger:
      case KeyKind::kWaveZombieRow: {
        if (read.value.empty()) break;
        const ProfileInteger number = ParseProfileInt(read.value);
        if (ReadsAsWritten(rule, number)) break;
        const std::u16string value = Quote(read.key) + u"的值" + Quote(read.value);
        if (!number.whole)
          AtKey(read, LintKind::kNotANumber, LintTarget::kValue,
                value + u"不全是数字，读作 " + DecimalText(number.value));
        else if (!number.fits)
          AtKey(read, LintKind::kNumberOutOfRange, LintTarget::kValue,
                value + u"超出 32 位整数的范围，读作 " + DecimalText(number.value));
        else if (number.value < rule.least)
          AtKey(read, LintKind::kMeaninglessNumber, LintTarget::kValue,
                value + (rule.least == 0 ? u"是负数" : u"小于 " + DecimalText(rule.least)) + u"，没有意义");
        break;
      }
      case KeyKind::kSlotList:
      case KeyKind::kMarkList:
        list = ListNote{};
        list.rule = &read.rule;
        list.place = Place{read.rule.section, std::string(read.key)};
        break;
      default:
        break;
    }
  }

  void ListItem(const KeyRead& read, int32_t index, std::string_view item, int32_t id, bool used) override {
    const auto itemFinding = [&](LintKind kind, std::u16string message) {
      LintFinding& f = AtKey(read, kind, LintTarget::kValueItem, std::move(message));
      f.item = index;
      return findings.size() - 1;
    };
    if (read.rule.kind == KeyKind::kSlotList) {
      if (used && id < 0 && !item.empty()) {
        std::u16string suggestion;
        const std::u16string hint = TableHint(*read.rule.names, item, ItemText(read, index, item), suggestion);
        const size_t at =
            itemFinding(LintKind::kUnknownSlotPlant, Quote(item) + u"不是植物名，卡槽 " + DecimalText(index + 1) +
                                                         u" 保持为空" + CommaHint(item) + hint);
        findings[at].suggestion = suggestion;
      }
      if (!used) {
        if (!list.finding)
          list.finding =
              itemFinding(LintKind::kSlotsPastLast, u"卡槽只有 " + DecimalText(kSlotCardCount) + u" 个，第 " +
                                                        DecimalText(index + 1) + u" 项起被忽略：");
        list.dropped.push_back(std::string(item));
      }
      return;
    }
    if (used) return;
    if (!list.ended) {
      list.ended = true;
      list.endItem = std::string(item);
      list.endText = ItemText(read, index, item);
      list.endIndex = index;
      return;
    }
    list.dropped.push_back(std::string(item));
  }

  void WaveEnded(int32_t wave, int32_t zombie) override {
    if (gaps.size() <= static_cast<size_t>(wave)) gaps.resize(static_cast<size_t>(wave) + 1, 0);
    gaps[static_cast<size_t>(wave)] = zombie;
  }

  bool ReadOnAfter(const KeyRead& read, const StepFailure& failure) override {
    std::u16string suggestion;
    const std::u16string hint =
        read.rule.names ? TableHint(*read.rule.names, read.value, ValueText(read), suggestion) : u"";
    const size_t at = Fault(failure, hint);
    findings[at].suggestion = suggestion;
    findings[at].target = read.value.empty() ? LintTarget::kKey : LintTarget::kValue;
    return true;
  }

 private:
  struct ListNote {
    const KeyRule* rule = nullptr;
    Place place;
    std::optional<size_t> finding;  // of the slots past the last
    bool ended = false;             // a mark list met its first non-plant
    std::string endItem;
    std::u16string endText;  // as the file holds it
    int32_t endIndex = 0;
    std::vector<std::string> dropped;
  };

  // Zombies of waves no read reaches: told once, from the first line of them.
  void PastCount(int64_t wave, uint32_t line) {
    if (!firstPastCount || wave < firstWavePast) firstWavePast = wave;
    if (!firstPastCount) firstPastCount = line;
    lastPastCount = std::max(lastPastCount, wave);
  }

  [[gnu::noinline]] void ValueCut(const DescriptionFile::EntryAt& at) {
    Add(at.line, LintKind::kValueCut, LintTarget::kValue,
        Quote(at.key) + u"的值超过 " + DecimalText(static_cast<int64_t>(kMaxValueBytes)) + u" 字节，后面的部分被截掉");
  }

  // A zombie's key in the walk that takes the waves: no read of the waves
  // has placed a finding yet, so there is none to put on its line.
  // Met among the lines a stream kept, it is one the stream did not take,
  // which its list never had: lint reads the whole file.
  void TakeWave(const WaveKeyParts& wave, const DescriptionFile::EntryAt& at) {
    if (streamed) {
      failed = true;
      return;
    }
    if (!WaveRead(wave.wave)) {
      PastCount(wave.wave, at.line);
      return;
    }
    if (TakeWaveEntry(wave, at) && at.valueCut) ValueCut(at);
  }

  // The wave step of the steps: the walk, taking the waves as it goes.
  std::optional<StepFailure> TakeWaves(int32_t count, LevelDocument& document, WaveList& waveList) {
    walked = true;
    readCount = count;
    if (!streamed) waves.ResetForEntries(file.EntryCount());
    Walk();
    if (failed) return StepFailure{};  // ends the steps; lint starts again
    std::optional<uint32_t> faultLine;
    auto failure =
        (streamed ? *streamed : waves).Finish(count, document, waveList, faultLine, WaveCompile::UnknownNames::kReadOn);
    if (failure) failed = true;
    return failure;
  }

  // An entry of a wave the steps read, in the walk that takes the waves.
  // False: the list did not take it as it came, so it may not be read.
  // A stream has given the list every entry already, and noted whether a
  // type names no zombie (`unknownName`).
  bool TakeWaveEntry(const WaveKeyParts& wave, const DescriptionFile::EntryAt& at, bool unknownName = false) {
    const bool row = wave.rule->kind == KeyKind::kWaveZombieRow;
    if (!streamed) {
      if (static_cast<uint64_t>(wave.zombie) >= WaveCompile::kZombieLimit) return !(failed = true);
      const size_t unknowns = waves.UnknownCount();
      waves.Add(static_cast<uint32_t>(wave.wave), static_cast<uint32_t>(wave.zombie), row, at.value, at.line);
      if (waves.KeptAside()) return !(failed = true);
      unknownName = waves.UnknownCount() != unknowns;
    }
    // The reads the wave reader would make that tell something: a row, and
    // the fault of a type that names no zombie, which lint reads on past.
    readLine = at.line;
    if (row && !at.value.empty()) Read(KeyRead{*wave.rule, at.key, at.value, ParseProfileInt(at.value).value});
    if (unknownName) {
      const KeyRead read{*wave.rule, at.key, at.value, -1};
      ReadOnAfter(read, StepFailure{wave.rule->failure, wave.rule->section, std::string(at.key)});
    }
    readLine.reset();
    return true;
  }

  LintFinding& Add(uint32_t line, LintKind kind, LintTarget target, std::u16string message) {
    // Past the limit, a finding of the walk (on its line, in file order) is
    // only counted: a file of a million faulty lines would hold a million
    // messages. Findings of reads are placed later by index, and are kept.
    if (line > 0 && ++onLines > keep) {
      ++dropped;
      scratch = LintFinding{};
      return scratch;
    }
    LintFinding finding{};
    finding.line = line;
    finding.kind = kind;
    finding.stopsCompile = kind == LintKind::kCompileFault || kind == LintKind::kLevelTooLarge;
    finding.target = target;
    finding.message = std::move(message);
    findings.push_back(std::move(finding));
    ofWalk.push_back(line > 0);
    return findings.back();
  }

  // By line; on one line the findings of reads before those of the walk, as
  // when the readers run first.
  std::vector<LintFinding> InLineOrder() {
    std::vector<size_t> order(findings.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return findings[a].line != findings[b].line ? findings[a].line < findings[b].line : ofWalk[a] < ofWalk[b];
    });
    std::vector<LintFinding> out;
    out.reserve(order.size());
    for (size_t i : order) out.push_back(std::move(findings[i]));
    return out;
  }

  // A finding of a key, placed on its line by the walk.
  LintFinding& AtKey(const KeyRead& read, LintKind kind, LintTarget target, std::u16string message) {
    return AtPlace(Place{read.rule.section, std::string(read.key)}, kind, target, std::move(message));
  }
  LintFinding& AtPlace(const Place& place, LintKind kind, LintTarget target, std::u16string message) {
    if (readLine) {
      LintFinding& finding = Add(0, kind, target, std::move(message));
      finding.line = *readLine;
      return finding;
    }
    placed[place].push_back(findings.size());
    return Add(0, kind, target, std::move(message));
  }

  size_t Fault(const StepFailure& failure, const std::u16string& hint) {
    AtPlace(Place{failure.section, failure.key}, LintKind::kCompileFault, LintTarget::kKey,
            FailureText(failure) + hint);
    return findings.size() - 1;
  }

  // A list's findings once all its items are in.
  void FinishList() {
    if (!list.rule) return;
    const auto joined = [&] {
      std::u16string out;
      for (size_t i = 0; i < list.dropped.size(); ++i) out += (i ? u"，" : u"") + Quote(list.dropped[i]);
      return out;
    };
    if (list.rule->kind == KeyKind::kSlotList) {
      if (list.finding) findings[*list.finding].message += joined();
    } else if (list.ended && (!list.endItem.empty() || !list.dropped.empty())) {
      std::u16string suggestion;
      std::u16string message =
          list.endItem.empty() ? u"列表在第 " + DecimalText(list.endIndex + 1) + u" 项（空）处结束"
                               : u"列表在" + Quote(list.endItem) + u"处结束（不是植物名）" + CommaHint(list.endItem);
      if (!list.dropped.empty()) message += u"，之后的 " + joined() + u" 被丢弃";
      if (!list.endItem.empty()) message += TableHint(*list.rule->names, list.endItem, list.endText, suggestion);
      LintFinding& f = AtPlace(list.place, LintKind::kListEnded, LintTarget::kValueItem, std::move(message));
      f.item = list.endIndex;
      f.suggestion = suggestion;
    }
    list = ListNote{};
  }

  // The waves as the readers read them: past the count, or past the first
  // zombie without a type, nothing is read.
  bool WaveRead(int64_t wave) const {
    if (taking) return wave >= 1 && wave <= readCount;
    return wave >= 1 && wave < static_cast<int64_t>(gaps.size()) && gaps[wave] > 0;
  }

  void Walk() {
    const SectionRule* section = nullptr;  // the section being walked, when a read reaches it
    bool reportedBeforeFirst = false;
    std::set<int64_t> reportedWaves;
    std::vector<Repeat> repeats;

    const auto onSection = [&](const DescriptionFile::SectionAt& at) {
      if (failed) return;
      NotedBefore(at.line);
      section = nullptr;
      if (at.index == 0) return;
      if (at.shadowed) {
        Add(at.line, LintKind::kRepeatedSection, LintTarget::kSectionName,
            u"节" + Quote(at.name) + u"重复出现；只读取第一个，这一节的内容被忽略");
        return;
      }
      section = FindSectionRule(at.name);
      if (section) {
        sectionLines.emplace(section->name, at.line);
        return;
      }
      std::vector<std::string_view> names;
      for (const SectionRule& rule : SectionRules()) names.push_back(rule.name);
      std::u16string suggestion;
      if (const auto twin = Utf8Twin(at.name, names)) {
        Add(at.line, LintKind::kNameInUtf8, LintTarget::kSectionName,
            u"节名" + Quote(*twin) + u"是按 UTF-8 写的；文件按 GBK 读取，所以找不到这一节")
            .suggestion = W(*twin);
        return;
      }
      const std::u16string hint = NameHint(at.name, W(at.name), names, suggestion);
      Add(at.line, LintKind::kUnknownSection, LintTarget::kSectionName,
          u"未知的节" + Quote(at.name) + u"，不会被读取" + hint)
          .suggestion = suggestion;
    };

    const auto onEntry = [&](const DescriptionFile::EntryAt& at) {
      if (failed) return;  // lint starts again
      NotedBefore(at.line);
      // Most entries of a large level: a zombie's key the index took apart,
      // in the wave section the walk takes.
      if (taking && at.waveKey && section && !at.repeated) {
        TakeWave(*WaveKeyAt(*at.waveKey).wave, at);
        return;
      }
      if (!at.key.empty() && at.key[0] == ';') {
        const std::u16string note = W(at.key) + (at.hasEquals ? u"=" + W(at.value) : u"");
        if (note.starts_with(kRecoveryNoteMark)) {
          Add(at.line, LintKind::kRecovered, LintTarget::kLine,
              u"decompile 还原时记下：" + note.substr(kRecoveryNoteMark.size()));
          return;
        }
      }
      if (at.section == 0) {
        if (!reportedBeforeFirst)
          Add(at.line, LintKind::kEntryBeforeSections, LintTarget::kLine, u"第一个节之前的条目不会被读取");
        reportedBeforeFirst = true;
        return;
      }
      if (!section) return;  // its section is reported, or no read reaches it
      if (at.repeated) {
        const size_t finding = findings.size();
        if (&Add(at.line, LintKind::kRepeatedKey, LintTarget::kKey, RepeatedKeyMessage(at.key, std::nullopt)) !=
            &scratch)
          repeats.push_back({at.section, FoldedName(at.key), std::string(at.key), finding});
        return;
      }
      const std::optional<KeyAt> key = at.waveKey ? WaveKeyAt(*at.waveKey) : FindKeyAt(section->name, at.key);
      if (!key) {
        UnknownKey(*section, at);
        return;
      }
      const KeyRule* rule = key->rule;
      const std::optional<WaveKeyParts>& wave = key->wave;
      if (wave) {
        const int64_t w = wave->wave, n = wave->zombie;
        if (taking) {
          TakeWave(*wave, at);
          return;
        }
        if (!WaveRead(w)) {
          PastCount(w, at.line);
          return;
        }
        const int64_t gap = gaps[w];
        const bool read = wave->rule->kind == KeyKind::kWaveZombieType ? n <= gap : n < gap;
        if (!read) {
          if (reportedWaves.insert(w).second) {
            const std::u16string where = u"第 " + DecimalText(w) + u" 波第 " + DecimalText(n) + u" 个僵尸";
            Add(at.line, LintKind::kZombieNotRead, LintTarget::kLine,
                n == gap ? where + u"只有行数、没有类型，这一波在这里结束；之后的僵尸不会被读取"
                         : where + u"排在空缺（第 " + DecimalText(gap) + u" 个僵尸没有类型）之后，不会被读取");
          }
          return;
        }
      }
      // An entry a read finds: the findings of that read go on its line (those
      // of the waves when the readers ran first).
      if (!wave) {
        foundLines.emplace(Place{rule->section, std::string(rule->key)}, at.line);
      } else if (!placed.empty()) {
        const auto it = placed.find(PlaceView{rule->section, at.key});
        if (it != placed.end()) {
          for (size_t f : it->second) findings[f].line = at.line;
          placed.erase(it);
        }
      }
      if (at.valueCut) ValueCut(at);
    };

    file.ForEachEntry(onSection, onEntry);
    if (streamed && !failed) {
      NotedBefore(UINT32_MAX);
      PastCountOfStream();
    }

    if (firstPastCount)
      Add(*firstPastCount, LintKind::kWavesPastCount, LintTarget::kLine,
          u"第 " + DecimalText(firstWavePast) +
              (lastPastCount > firstWavePast ? u" 波到第 " + DecimalText(lastPastCount) : u"") + u" 波在关卡总波数（" +
              DecimalText(waveCount) + u"）之外，这些僵尸不会被读取");
    if (!repeats.empty()) NameFirstLines(repeats);
  }

  // What the stream noted of the zombies' lines before `line`, taken in its
  // place in the walk.
  void NotedBefore(uint32_t line) {
    if (!streamed) return;
    const std::vector<WaveLineNotes::Noted>& noted = notes->Notes();
    for (; nextNoted < noted.size() && noted[nextNoted].line < line; ++nextNoted) {
      const WaveLineNotes::Noted& n = noted[nextNoted];
      if (!WaveRead(static_cast<int64_t>(n.parts.wave))) continue;  // told with the waves past the count
      DescriptionFile::EntryAt at{};
      at.key = n.key;
      at.value = n.value;
      at.line = n.line;
      at.hasEquals = true;
      at.valueCut = n.cut;
      // The hint of a name, in a decoded file, is of the value as the file holds it.
      if (n.unknownName && file.GetEncoding() != DescriptionFile::Encoding::kGbk && !n.text) {
        failed = true;
        return;
      }
      notedText = n.text ? &*n.text : nullptr;
      if (TakeWaveEntry(*WaveKeyAt(n.parts).wave, at, n.unknownName) && at.valueCut) ValueCut(at);
      notedText = nullptr;
    }
  }

  // The zombies of waves no read reaches, from the first line of each wave.
  void PastCountOfStream() {
    std::vector<std::pair<uint32_t, int64_t>> unread;  // line, wave
    const std::vector<uint32_t>& firstLines = notes->FirstLines();
    for (size_t wave = 0; wave < firstLines.size(); ++wave)
      if (firstLines[wave] != 0 && !WaveRead(static_cast<int64_t>(wave)))
        unread.emplace_back(firstLines[wave], static_cast<int64_t>(wave));
    std::sort(unread.begin(), unread.end());
    for (const auto& [line, wave] : unread) PastCount(wave, line);
  }

  // The findings of reads on the entries they read, once both the reads and
  // the walk are done; the keys no entry answered on their section's header,
  // else the file.
  void PlaceReadFindings() {
    for (const auto& [place, ids] : placed) {
      if (const auto found = foundLines.find(place); found != foundLines.end()) {
        for (size_t f : ids) findings[f].line = found->second;
        continue;
      }
      const auto line = sectionLines.find(place.section);
      for (size_t f : ids) {
        findings[f].line = line == sectionLines.end() ? 0 : line->second;
        if (findings[f].target == LintTarget::kKey)
          findings[f].target = line == sectionLines.end() ? LintTarget::kFile : LintTarget::kSectionName;
      }
    }
  }

  // A key its section had before; its finding names the first entry's line once a second walk finds it.
  struct Repeat {
    uint32_t section;
    std::string folded, key;
    size_t finding;
  };
  static std::u16string RepeatedKeyMessage(std::string_view key, std::optional<uint32_t> firstLine) {
    return u"键" + Quote(key) + (firstLine ? u"在第 " + DecimalText(*firstLine) + u" 行已经出现" : u"已经出现过") +
           u"；只有第一次的值有效";
  }

  // The second walk, only when there are repeats.
  void NameFirstLines(const std::vector<Repeat>& repeats) {
    std::map<std::pair<uint32_t, std::string>, uint32_t> first;  // section, folded key -> line
    std::set<std::string> wanted;
    for (const Repeat& r : repeats) wanted.insert(r.folded);
    file.ForEachEntry([](const DescriptionFile::SectionAt&) {},
                      [&](const DescriptionFile::EntryAt& at) {
                        if (at.repeated) return;
                        std::string key = FoldedName(at.key);
                        if (wanted.count(key)) first.emplace(std::make_pair(at.section, std::move(key)), at.line);
                      });
    for (const Repeat& r : repeats) {
      const auto it = first.find(std::make_pair(r.section, r.folded));
      if (it != first.end()) findings[r.finding].message = RepeatedKeyMessage(r.key, it->second);
    }
  }

  void UnknownKey(const SectionRule& section, const DescriptionFile::EntryAt& at) {
    std::vector<std::string_view> keys;
    for (const KeyRule* rule : FixedKeysOf(section)) keys.push_back(rule->key);
    std::u16string suggestion;
    if (const auto twin = Utf8Twin(at.key, keys)) {
      Add(at.line, LintKind::kNameInUtf8, LintTarget::kKey,
          u"键" + Quote(*twin) + u"是按 UTF-8 写的；文件按 GBK 读取，所以这个键不会被找到")
          .suggestion = W(*twin);
      return;
    }
    // A key of another section: read there, never here.
    for (const SectionRule& other : SectionRules()) {
      if (other.name == section.name || !FindKeyAt(other.name, at.key)) continue;
      Add(at.line, LintKind::kKeyOfAnotherSection, LintTarget::kKey,
          u"键" + Quote(at.key) + u"属于 [" + W(other.name) + u"]，写在 [" + W(section.name) + u"] 里不会被读取");
      return;
    }
    std::u16string hint = NameHint(at.key, W(at.key), keys, suggestion);
    if (hint.empty()) hint = Suggest(NamesSharing(W(at.key), keys), suggestion);
    const bool waveSection = RuleOfKind(KeyKind::kWaveZombieType).section == section.name;
    if (hint.empty() && waveSection)
      hint = u"（僵尸的键写作" + Quote(WaveZombieKey(1, 1) + std::string(RuleOfKind(KeyKind::kWaveZombieType).key)) +
             u"和" + Quote(WaveZombieKey(1, 1) + std::string(RuleOfKind(KeyKind::kWaveZombieRow).key)) +
             u"，数字前不带 0）";
    Add(at.line, LintKind::kUnknownKey, LintTarget::kKey, u"未知的键" + Quote(at.key) + u"，不会被读取" + hint)
        .suggestion = suggestion;
  }

  // NameHint for a table's names; a level may misspell one name a thousand times.
  std::u16string TableHint(const NameTable& table, std::string_view written, std::u16string text,
                           std::u16string& suggestion) {
    auto [it, added] = hints.try_emplace(std::make_pair(&table, std::move(text)));
    if (added) it->second.first = NameHint(written, it->first.second, TableNames(table), it->second.second);
    suggestion = it->second.second;
    return it->second.first;
  }

  // A value, or one item of a list, with every character the file holds: a
  // file in UTF-8 or UTF-16 may hold what GBK lacks (a zero-width space).
  std::u16string ValueText(const KeyRead& read) const {
    if (notedText) return *notedText;
    if (file.GetEncoding() == DescriptionFile::Encoding::kGbk) return W(read.value);
    return file.ReadProfileText(read.rule.section, read.key);
  }
  std::u16string ItemText(const KeyRead& read, int32_t index, std::string_view item) const {
    if (file.GetEncoding() == DescriptionFile::Encoding::kGbk) return W(item);
    const std::u16string all = file.ReadProfileText(read.rule.section, read.key);
    std::u16string_view rest = all;
    for (int32_t i = 0; i < index; ++i) {
      const size_t comma = rest.find(u',');
      if (comma == std::u16string_view::npos) return W(item);
      rest.remove_prefix(comma + 1);
    }
    return std::u16string(rest.substr(0, rest.find(u',')));
  }

  const DescriptionFile& file;
  std::map<std::pair<const NameTable*, std::u16string>, std::pair<std::u16string, std::u16string>>
      hints;  // by the text as the file holds it: hint, suggestion
  std::vector<LintFinding> findings;
  std::vector<uint8_t> ofWalk;  // of each finding: the walk made it, not a read
  size_t keep, onLines = 0, dropped = 0;
  LintFinding scratch;                                      // what a finding past the limit is written into
  std::map<Place, std::vector<size_t>, PlaceOrder> placed;  // findings of reads, by the key they read
  ListNote list;
  int32_t waveCount = 0;
  std::vector<int32_t> gaps;                          // wave -> its first zombie without a type; 0: not read
  std::map<std::string_view, uint32_t> sectionLines;  // of each known section, for its missing keys
  std::map<Place, uint32_t, PlaceOrder> foundLines;   // of each fixed key an entry answered
  // The walk that takes the waves: whether the steps reached it, the count
  // they read, and whether the list failed to take an entry as it came.
  bool taking, walked = false, failed = false;
  int32_t readCount = 0;
  WaveCompile waves;
  // The course of a stream: its list, and what it noted of the zombies' lines.
  WaveCompile* streamed = nullptr;
  const WaveLineNotes* notes = nullptr;
  size_t nextNoted = 0;
  const std::u16string* notedText = nullptr;  // of the noted line being taken, in a decoded file
  std::optional<uint32_t> readLine;           // of the entry the walk makes a read of
  // The zombies of waves no read reaches: the first line, the least and the greatest wave.
  std::optional<uint32_t> firstPastCount;
  int64_t lastPastCount = 0, firstWavePast = 0;
};

}  // namespace

std::vector<LintFinding> LintDescription(const DescriptionFile& file) {
  size_t dropped = 0;
  return LintDescription(file, SIZE_MAX, dropped);
}

std::vector<LintFinding> LintDescription(const DescriptionFile& file, size_t keep, size_t& dropped, LintCourse course) {
  if (course == LintCourse::kWalkTakesWaves) {
    Linter linter(file, keep, true);
    if (auto findings = linter.Run()) {
      dropped = linter.Dropped();
      return std::move(*findings);
    }
  }
  Linter linter(file, keep, false);
  std::vector<LintFinding> findings = *linter.Run();
  dropped = linter.Dropped();
  return findings;
}

std::optional<std::vector<LintFinding>> LintStream(DescriptionStream& streamed, size_t keep, size_t& dropped) {
  const WaveLineNotes* notes = streamed.Notes();
  if (!notes || !notes->InOrder() || streamed.Waves().KeptAside()) return std::nullopt;
  // What tells a misread encoding needs the bytes.
  if (MayBeMisread(streamed.Kept())) return std::nullopt;
  Linter linter(streamed.Kept(), keep, streamed.Waves(), *notes);
  auto findings = linter.Run();
  if (findings) dropped = linter.Dropped();
  return findings;
}

std::vector<LintFinding> LintFile(FileBytes bytes) {
  DescriptionStream streamed(DescriptionStream::kChunkBytes, DescriptionStream::Keeping::kEveryLine);
  StreamDescriptionBytes(bytes.View(), streamed);
  size_t dropped = 0;
  if (auto findings = LintStream(streamed, SIZE_MAX, dropped)) return std::move(*findings);
  return LintWholeFile(std::move(bytes));
}

std::vector<LintFinding> LintWholeFile(FileBytes bytes) {
  // The usual file is read without a copy of its bytes.
  if (PlainlyReadable(bytes.View())) return LintDescription(DescriptionFile::FromBytes(std::move(bytes)));
  const DescriptionFile file = DescriptionFile::FromBytes(bytes.View());
  if (auto misread = MisreadEncoding(bytes.View(), file)) return {std::move(*misread)};
  bytes = FileBytes();
  return LintDescription(file);
}
