#include "report/decompile.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "description/format_rules.h"
#include "report/dump.h"
#include "report/level_records.h"
#include "report/recovery_note.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

// A value as it must be written to read back as `text`.
std::u16string Quoted(std::u16string_view text) {
  if (ValueNeedsQuotes(text)) return u"\"" + std::u16string(text) + u"\"";
  return std::u16string(text);
}

std::u16string Wide(std::string_view gbk) { return AnsiToWide(gbk); }

std::u16string KeyName(const KeyRule& rule) { return u"“" + Wide(rule.key) + u"”"; }

// The bytes of the description, in pieces of about a chunk each.
class Output {
 public:
  Output(const DescriptionSink& sink_, bool utf8_) : sink(sink_), utf8(utf8_), bytes(new char[kSize]) {}
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  bool Utf8() const { return utf8; }
  // A section as both encodings give it.
  void Part(const std::u16string& part, const std::string& gbk) {
    if (utf8)
      Put(EncodeUtf8(part));
    else
      Put(gbk);
  }
  // A line of the wave entries, in GBK as the tables hold them: on a large
  // level they are nearly the whole file.
  void WaveLine(std::string_view key, std::string_view value) {
    const size_t n = key.size() + value.size() + 3;
    if (utf8 || n > kSize) {
      line.clear();
      line.append(key).append("=").append(value).append("\r\n");
      Put(utf8 ? EncodeUtf8(Wide(line)) : line);
      return;
    }
    if (used + n > kSize) Flush();
    char* at = bytes.get() + used;
    std::memcpy(at, key.data(), key.size());
    at += key.size();
    *at++ = '=';
    std::memcpy(at, value.data(), value.size());
    at += value.size();
    *at++ = '\r';
    *at++ = '\n';
    used += n;
  }
  void WaveNote(std::u16string_view text) {
    const std::u16string note = std::u16string(kRecoveryNoteMark) + std::u16string(text) + u"\r\n";
    Put(utf8 ? EncodeUtf8(note) : WideToAnsi(note));
  }
  void Flush() {
    if (used && sink) sink({bytes.get(), used});
    used = 0;
  }

 private:
  static constexpr size_t kSize = size_t{1} << 20;  // the piece handed on
  void Put(std::string_view text) {
    while (!text.empty()) {
      const size_t n = std::min(text.size(), kSize - used);
      std::memcpy(bytes.get() + used, text.data(), n);
      used += n;
      text.remove_prefix(n);
      if (used == kSize) Flush();
    }
  }
  const DescriptionSink& sink;
  bool utf8;
  std::unique_ptr<char[]> bytes;  // not zero-filled: its pages come as they are written
  size_t used = 0;
  std::string line;
};

// The entries and notes of each section but the wave entries, which are
// written as the wave list is walked, after their section's other entries.
class Writer {
 public:
  void Entry(std::string_view section, std::u16string_view key, std::u16string_view value) {
    Body(section) += std::u16string(key) + u"=" + std::u16string(value) + u"\r\n";
  }
  void Entry(const KeyRule& rule, std::u16string_view value) { Entry(rule.section, Wide(rule.key), value); }
  // A recovery note among the entries of `section`.
  void Note(std::string_view section, std::u16string_view text) {
    Body(section) += std::u16string(kRecoveryNoteMark) + std::u16string(text) + u"\r\n";
    ++notes;
  }
  // Section `s` whole but its wave entries, and its GBK; whether GBK holds it.
  bool Part(size_t s, std::u16string& part, std::string& gbk) const {
    part = (s ? u"\r\n[" : u"[") + Wide(SectionRules()[s].name) + u"]\r\n" + bodies[s];
    gbk = WideToAnsi(part);
    return FitsGbk(part, gbk);
  }
  static bool HoldsWaves(size_t s) { return SectionRules()[s].name == RuleOfKind(KeyKind::kWaveZombieType).section; }
  size_t notes = 0;

 private:
  std::u16string& Body(std::string_view section) {
    for (size_t s = 0; s < SectionRules().size(); ++s)
      if (SectionRules()[s].name == section) return bodies[s];
    return bodies[0];  // every rule names one of the sections
  }
  std::vector<std::u16string> bodies = std::vector<std::u16string>(SectionRules().size());
};

// Where the file holds what no description gives. Writing exactly, the first
// such thing is the refusal; recovering, each is a note that says what stands
// in its place. The wave list is walked before the settings (its waves give
// the wave count), so its first loss waits until theirs are in.
class Losses {
 public:
  explicit Losses(Writer& w) : writer(w) {}
  void Lost(std::string_view section, std::u16string problem, std::u16string_view instead) {
    writer.Note(section, problem + u"；" + std::u16string(instead));
    if (!first) first = std::move(problem);
  }
  void WavesAfterSettings(const std::optional<std::u16string>& firstInWaves) {
    if (!first) first = firstInWaves;
  }
  const std::optional<std::u16string>& First() const { return first; }

 private:
  Writer& writer;
  std::optional<std::u16string> first;
};

// A name, switch or integer of a record as its rule reads it back.
void WriteSetting(Writer& w, Losses& losses, const KeyRule& rule, int32_t value) {
  switch (rule.kind) {
    case KeyKind::kSceneName:
    case KeyKind::kDifficultyName: {
      std::string_view name = CanonicalName(*rule.names, value);
      if (name.empty()) {
        name = CanonicalName(*rule.names, 0);
        losses.Lost(rule.section, KeyName(rule) + u"的编号 " + DecimalText(value) + u" 没有对应的名字",
                    u"这里写的是“" + Wide(name) + u"”");
      }
      w.Entry(rule, Wide(name));
      return;
    }
    case KeyKind::kYesSwitch:
    case KeyKind::kNoSwitch:
    case KeyKind::kRouteWord:
      if (value != 0 && value != 1)
        losses.Lost(rule.section, KeyName(rule) + u"的值 " + DecimalText(value) + u" 不是 0 或 1",
                    u"这里没有写它（默认值）");
      else if (value == rule.whenWord)
        w.Entry(rule, Wide(rule.word));
      return;
    default:
      if (value > rule.most) {
        losses.Lost(rule.section, KeyName(rule) + u"的值 " + DecimalText(value) + u" 大于 " + DecimalText(rule.most),
                    u"这里写的是 " + DecimalText(rule.most));
        value = rule.most;
      }
      if (value != rule.absent) w.Entry(rule, DecimalText(value));
      return;
  }
}

void WriteSlots(Writer& w, Losses& losses, const KeyRule& rule, const Int32LE (&slots)[kSlotCardCount]) {
  int32_t ids[kSlotCardCount];
  int last = -1;
  for (int i = 0; i < kSlotCardCount; ++i) {
    ids[i] = slots[i];
    if (ids[i] == rule.absent) continue;
    if (CanonicalName(*rule.names, ids[i]).empty()) {
      losses.Lost(rule.section, KeyName(rule) + u"中有未知的植物编号 " + DecimalText(ids[i]),
                  u"卡槽 " + DecimalText(i + 1) + u" 写成空的");
      ids[i] = rule.absent;
      continue;
    }
    last = i;
  }
  if (last < 0) return;
  std::u16string list;
  for (int i = 0; i <= last; ++i) {
    if (i) list += u",";
    if (ids[i] != rule.absent) list += Wide(CanonicalName(*rule.names, ids[i]));
  }
  w.Entry(rule, list);
}

void WriteMarks(Writer& w, Losses& losses, const KeyRule& rule, const uint8_t (&cards)[kCardFlagCount]) {
  std::u16string list;
  for (int id = 0; id < kCardFlagCount; ++id) {
    if (cards[id] == rule.absent) continue;
    if (cards[id] != rule.mark) {
      losses.Lost(rule.section,
                  KeyName(rule) + u"中编号 " + DecimalText(id) + u" 的标记是 " + DecimalText(cards[id]) + u"，写不出",
                  u"按没有标记写");
      continue;
    }
    if (CanonicalName(*rule.names, id).empty()) {
      losses.Lost(rule.section, KeyName(rule) + u"中标记了没有名字的植物编号 " + DecimalText(id), u"没有写出它");
      continue;
    }
    if (!list.empty()) list += u",";
    list += Wide(CanonicalName(*rule.names, id));
  }
  if (!list.empty()) w.Entry(rule, list);
}

// The texts as a description writes them: each line feed of the description
// as the marker that reads back as one.
std::u16string WrittenText(const KeyRule& rule, const std::u16string& text) {
  if (!rule.lineBreaks) return text;
  std::u16string out;
  for (char16_t u : text) out += u == u'\n' ? std::u16string(keys::kLineBreakMarker) : std::u16string(1, u);
  return out;
}

// A text of the level as a value that reads back as it: what no line can
// hold is left out, a lone surrogate half becomes U+FFFD.
void WriteText(Writer& w, Losses& losses, const KeyRule& rule, std::u16string t, bool read) {
  if (!read) {
    losses.Lost(rule.section, KeyName(rule) + u"读不出（文件在它之前或它这里已损坏）", u"这里写的是“（读不出）”");
    t = u"（读不出）";
  } else if (t.empty()) {
    losses.Lost(rule.section, KeyName(rule) + u"为空，编译时会被拒绝", u"这里写的是“（空）”");
    t = u"（空）";
  }
  std::u16string kept;
  bool dropped = false, unpaired = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char16_t u = t[i];
    if (u == 0 || u == u'\r' || (u == u'\n' && !rule.lineBreaks)) {
      dropped = true;
      continue;
    }
    // A surrogate half stands only in a pair; no text file holds one alone.
    const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
    const bool pairedLow = i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF;
    if ((high && !pairedLow) || (low && (i == 0 || t[i - 1] < 0xD800 || t[i - 1] > 0xDBFF))) {
      unpaired = true;
      kept += u'\xFFFD';
      continue;
    }
    kept += u;
  }
  if (dropped) losses.Lost(rule.section, u"文本中含有无法写入描述文件的字符", KeyName(rule) + u"里去掉了它们");
  if (kept.empty()) {  // nothing but what no line can hold
    losses.Lost(rule.section, KeyName(rule) + u"去掉这些字符后为空，编译时会被拒绝", u"这里写的是“（空）”");
    kept = u"（空）";
  }
  if (unpaired) losses.Lost(rule.section, u"文本中有不成对的 UTF-16 代理项", KeyName(rule) + u"里换成了 U+FFFD");
  if (rule.lineBreaks && kept.find(keys::kLineBreakMarker) != std::u16string::npos)
    losses.Lost(rule.section,
                KeyName(rule) + u"中含有 " + std::u16string(keys::kLineBreakMarker) + u"，编译时会变成换行",
                u"照原样写出");
  const std::u16string written = WrittenText(rule, kept);
  // The reader cuts values at this many GBK bytes, markers and all.
  if (WideToAnsi(written).size() > kMaxValueBytes)
    losses.Lost(rule.section,
                u"文本超过 " + DecimalText(static_cast<int64_t>(kMaxValueBytes)) + u" 字节，编译时会被截断",
                KeyName(rule) + u"照原样写出");
  w.Entry(rule, Quoted(written));
}

// The wave list as wave entries, however it is damaged: a marker in the
// wrong place or carrying numbers is read as what it most likely was, an
// unknown zombie as the first name. Without an output it only counts: the
// waves and what is lost, which the settings need before the entries are written.
class WaveWalker {
 public:
  WaveWalker(size_t entryCount, Output* out) : entries(entryCount), output(out) {
    if (output) keys.Wave(1);
  }

  void Take(const WaveEntry& e) {
    const size_t i = index++;
    if (over) return;
    // Words only for what is lost: a million entries read whole need none.
    const auto where = [i] { return u"波数信息的第 " + DecimalText(static_cast<int64_t>(i + 1)) + u" 项"; };
    if (e.zombieId == kEndOfWave || e.zombieId == kEndOfList) {
      if (e.row != 0 || e.reserved != 0)
        Lost(std::u16string(kMismatch), where() + u"是标记，却带有别的数：没有写出它们");
      if (e.zombieId == kEndOfList) {
        ended = i + 1 == entries;
        over = ended;
        if (!ended)
          Lost(std::u16string(kMismatch), where() + u"是列表的结束，后面却还有内容：按一波的结束读");
        else if (zombie == 0)
          return;
        else
          Lost(std::u16string(kMismatch), u"最后一波没有结束标记：照样算作一波");
      }
      ++wave;
      zombie = 0;
      if (!ended && output) keys.Wave(static_cast<int32_t>(wave));
      return;
    }
    ++zombie;
    const auto which = [&] { return u"第 " + DecimalText(wave) + u" 波第 " + DecimalText(zombie) + u" 个僵尸"; };
    std::string_view name = Name(e.zombieId);
    if (name.empty()) {
      name = CanonicalName(*typeRule.names, 0);
      Lost(which() + u"的编号 " + DecimalText(e.zombieId) + u" 没有对应的名字", u"这里写的是“" + Wide(name) + u"”");
    }
    if (e.reserved != 0)
      Lost(which() + u"的保留字段是 " + DecimalText(e.reserved) + u"，描述文件写不出它", u"这里按 0 写");
    if (!output) return;
    output->WaveLine(keys.TypeKey(zombie), name);
    if (e.row != rowRule.absent) {
      row.clear();
      AppendDecimal(row, e.row);
      output->WaveLine(keys.RowKey(), row);
    }
  }

  // The waves the entries make.
  int64_t Finish() {
    if (!ended) {
      Lost(std::u16string(kMismatch), u"列表没有结束标记：读到的都写出了");
      if (zombie > 0) ++wave;
      ended = over = true;
    }
    return wave - 1;
  }

  size_t notes = 0;
  std::optional<std::u16string> firstLoss;

 private:
  static constexpr std::u16string_view kMismatch = u"波数信息数据块与关卡总波数不符";
  // The zombie's name, looked up once for each small id: a million entries name a few zombies.
  std::string_view Name(int32_t id) {
    if (id < 0 || id >= static_cast<int32_t>(std::size(names))) return CanonicalName(*typeRule.names, id);
    if (!named[id]) {
      names[id] = CanonicalName(*typeRule.names, id);
      named[id] = true;
    }
    return names[id];
  }
  std::string_view names[256];
  bool named[256] = {};
  void Lost(std::u16string problem, std::u16string_view instead) {
    if (output) output->WaveNote(problem + u"；" + std::u16string(instead));
    ++notes;
    if (!firstLoss) firstLoss = std::move(problem);
  }

  const KeyRule& typeRule = RuleOfKind(KeyKind::kWaveZombieType);
  const KeyRule& rowRule = RuleOfKind(KeyKind::kWaveZombieRow);
  size_t entries, index = 0;
  Output* output;
  WaveKeyBuilder keys;
  std::string row;
  int64_t wave = 1;
  int32_t zombie = 0;  // zombies of the wave so far
  bool ended = false, over = false;
};

std::u16string BlockName(BlockId id) {
  return id == kBasicInfoBlock ? u"基础信息" : id == kWaveListBlock ? u"波数信息" : u"卡片信息";
}

// Each record as its block holds it, or, when no block of it reads, as a
// description without its keys gives it (names: the first one).
template <typename Record>
Record DefaultRecord(BlockId block) {
  Record r{};
  for (const KeyRule& rule : RulesFilling(block)) {
    const RecordField& f = rule.field;
    const bool sw =
        rule.kind == KeyKind::kYesSwitch || rule.kind == KeyKind::kNoSwitch || rule.kind == KeyKind::kRouteWord;
    const int32_t value = rule.names && !f.slots && !f.marks ? 0 : sw ? 1 - rule.whenWord : rule.absent;
    if constexpr (std::is_same_v<Record, BasicInfoRecord>) {
      if (f.basic) r.*f.basic = value;
    } else {
      if (f.card) r.*f.card = value;
      if (f.slots)
        for (Int32LE& slot : r.*f.slots) slot = rule.absent;
      if (f.marks)
        for (uint8_t& mark : r.*f.marks) mark = static_cast<uint8_t>(rule.absent);
    }
  }
  return r;
}

// The texts of the level, in the first section.
void WriteTexts(Writer& w, Losses& losses, const LevelTexts& level) {
  const FileInformation texts{level.levelName, level.author, level.description};
  for (const KeyRule& rule : RulesFilling(kDocumentTexts)) {
    // Read in file order: name, version, description, author.
    const int order = rule.field.text == &FileInformation::levelName     ? 0
                      : rule.field.text == &FileInformation::description ? 2
                                                                         : 3;
    WriteText(w, losses, rule, texts.*rule.field.text, level.textsRead > order);
  }
}

// The settings of the basic record, with the wave count the wave list
// agrees with when it was read (its `waves`).
void WriteBasicSettings(Writer& w, Losses& losses, const BasicInfoRecord& b, std::optional<int64_t> waves) {
  // A wave count the list disagrees with: the count wins when a compile takes it.
  int32_t count = b.waveCount;
  const KeyRule& countRule = *FindKeyRule(keys::kWaveInformation, keys::kWaveCount);
  if (waves && *waves != std::max<int64_t>(0, count)) {
    const bool usable = count >= 0 && count <= countRule.most;
    const int32_t written = usable ? count : static_cast<int32_t>(std::min<int64_t>(*waves, countRule.most));
    std::u16string instead = u"这里写的是 " + DecimalText(written);
    if (written < *waves) instead += u"，之后的波编译时不会被读取";
    if (written > *waves) instead += u"，之后的波是空的";
    losses.Lost(countRule.section,
                u"关卡总波数是 " + DecimalText(count) + u"，波数信息数据块里却有 " + DecimalText(*waves) + u" 波",
                instead);
    count = written;
  }
  for (const KeyRule& rule : RulesFilling(kBasicInfoBlock))
    WriteSetting(w, losses, rule,
                 rule.field.basic == &BasicInfoRecord::waveCount ? count : static_cast<int32_t>(b.*rule.field.basic));
}

void WriteCardSettings(Writer& w, Losses& losses, const CardInfoRecord& c) {
  for (const KeyRule& rule : RulesFilling(kCardInfoBlock)) {
    const RecordField& field = rule.field;
    if (field.card)
      WriteSetting(w, losses, rule, c.*field.card);
    else if (field.slots)
      WriteSlots(w, losses, rule, c.*field.slots);
    else
      WriteMarks(w, losses, rule, c.*field.marks);
  }
}

void WalkWaves(const WaveList& list, WaveWalker& walker) {
  for (const WaveEntry& e : list) walker.Take(e);
}

}  // namespace

std::variant<DescriptionFacts, std::u16string> WriteDescription(const CompiledLevel& level, Recovery recovery,
                                                                const DescriptionSink& sink) {
  const LevelRecords records = DecodeRecords(level);
  const bool exact = recovery == Recovery::kExact;
  if (exact && level.version != kVersion) return u"版本号不是 0.16j";
  if (exact && (level.BlockCount() != 3 || !records.basicInfo || !records.waveList || !records.cardInfo))
    return u"文件没有恰好一个基础信息、波数信息和卡片信息数据块";
  Writer w;
  Losses losses(w);
  const std::string_view head = SectionRules()[0].name;  // what is said of the whole file comes first

  if (!exact && !level.Intact()) w.Note(head, DamageSummary(level) + u"；这个描述文件是按读得出的部分还原的");
  if (level.version != kVersion) losses.Lost(head, u"版本号不是 0.16j", u"编译出的关卡是 0.16j");
  // Blocks the three records do not come from: another id, a second one of an id, a size no record has.
  size_t unwritten = 0;
  for (const CompiledBlock b : level.Blocks()) {
    const auto decoded = level.Block(b.id);
    const bool used = decoded && decoded->bytes.data() == b.bytes.data() &&
                      ((b.id == kBasicInfoBlock && records.basicInfo) || (b.id == kWaveListBlock && records.waveList) ||
                       (b.id == kCardInfoBlock && records.cardInfo));
    if (!used) ++unwritten;
  }
  if (unwritten)
    losses.Lost(head, DecimalText(static_cast<int64_t>(unwritten)) + u" 个数据块读不出或不属于这三节", u"没有写出它们");
  for (const BlockId block : {kBasicInfoBlock, kWaveListBlock, kCardInfoBlock}) {
    const bool read = block == kBasicInfoBlock  ? records.basicInfo.has_value()
                      : block == kWaveListBlock ? records.waveList.has_value()
                                                : records.cardInfo.has_value();
    if (!read)
      losses.Lost(RulesFilling(block)[0].section, u"没有读得出的" + BlockName(block) + u"数据块",
                  block == kWaveListBlock ? u"这里没有写出僵尸" : u"这一节写的是默认值（名字写的是第一个名字）");
  }

  WriteTexts(w, losses, level);
  // The list is walked twice: counted for the settings, then written after them.
  WaveWalker counted(records.waveList ? records.waveList->size() : 0, nullptr);
  std::optional<int64_t> waves;
  if (records.waveList) {
    WalkWaves(*records.waveList, counted);
    waves = counted.Finish();
  }
  WriteBasicSettings(w, losses,
                     records.basicInfo ? *records.basicInfo : DefaultRecord<BasicInfoRecord>(kBasicInfoBlock), waves);
  losses.WavesAfterSettings(counted.firstLoss);
  WriteCardSettings(w, losses, records.cardInfo ? *records.cardInfo : DefaultRecord<CardInfoRecord>(kCardInfoBlock));
  if (exact && losses.First()) return *losses.First();

  const size_t sections = SectionRules().size();
  std::vector<std::u16string> parts(sections);
  std::vector<std::string> gbk(sections);
  DescriptionFacts facts;
  for (size_t s = 0; s < sections; ++s) facts.utf8 = !w.Part(s, parts[s], gbk[s]) || facts.utf8;
  facts.notes = w.notes + counted.notes;
  Output out(sink, facts.utf8);
  if (facts.utf8) out.Part(u"\uFEFF", "");
  for (size_t s = 0; s < sections; ++s) {
    out.Part(parts[s], gbk[s]);
    if (!Writer::HoldsWaves(s) || !records.waveList) continue;
    WaveWalker written(records.waveList->size(), &out);
    WalkWaves(*records.waveList, written);
    written.Finish();
  }
  return facts;
}

std::variant<WrittenDescription, std::u16string> WriteDescription(const CompiledLevel& level, Recovery recovery) {
  WrittenDescription out;
  auto facts = WriteDescription(level, recovery, [&](std::string_view piece) { out.bytes += piece; });
  if (auto* problem = std::get_if<std::u16string>(&facts)) return std::move(*problem);
  out.utf8 = std::get<DescriptionFacts>(facts).utf8;
  out.notes = std::get<DescriptionFacts>(facts).notes;
  return out;
}

struct StreamedDecompile::State {
  explicit State(DescriptionSink s) : sink(std::move(s)) {}
  DescriptionSink sink;
  Writer w;
  Losses losses{w};
  std::optional<Output> out;
  std::optional<WaveWalker> walker;
  LevelTexts texts;
  BlockId block = -1;  // the block being read: 0, 1 and 2 in turn
  size_t size = 0, filled = 0;
  BasicInfoRecord basic{};
  CardInfoRecord card{};
  int64_t waves = 0;  // what the wave count says, and what the list must give
  uint8_t entry[sizeof(WaveEntry)] = {};
  size_t entryFilled = 0;

  bool Lossless() const { return !losses.First() && w.notes == 0; }
  // Sections from `s` on up to the wave entries, or to the end; false when one asks for UTF-8 too late.
  bool Emit(size_t& s) {
    std::u16string part;
    std::string gbk;
    for (; s < SectionRules().size(); ++s) {
      if (!w.Part(s, part, gbk) && !out->Utf8()) return false;
      out->Part(part, gbk);
      if (Writer::HoldsWaves(s)) {
        ++s;
        break;
      }
    }
    return true;
  }
  size_t next = 0;  // the first section not yet written
};

StreamedDecompile::StreamedDecompile(DescriptionSink sink) : state(std::make_unique<State>(std::move(sink))) {}
StreamedDecompile::~StreamedDecompile() = default;

bool StreamedDecompile::Texts(const LevelTexts& texts) {
  if (texts.textsRead != 4 || texts.version != kVersion) return false;
  state->texts = texts;
  return true;
}

bool StreamedDecompile::BlockBegins(BlockId id, size_t size) {
  State& s = *state;
  // The blocks as a compiler writes them, each the size of its record (as DecodeRecords takes them).
  if (id != s.block + 1 || s.filled != s.size) return false;
  if ((id == kBasicInfoBlock && size != sizeof(BasicInfoRecord)) ||
      (id == kWaveListBlock && size % sizeof(WaveEntry) != 0) ||
      (id == kCardInfoBlock && size != sizeof(CardInfoRecord)))
    return false;
  if (id == kWaveListBlock) {
    // Written before the list is read: taken to agree with it, which the end of the list confirms.
    s.waves = std::max<int32_t>(0, s.basic.waveCount);
    WriteTexts(s.w, s.losses, s.texts);
    WriteBasicSettings(s.w, s.losses, s.basic, s.waves);
    if (!s.Lossless()) return false;
    bool utf8 = false;
    std::u16string part;
    std::string gbk;
    for (size_t k = 0; k < SectionRules().size(); ++k) {
      utf8 = !s.w.Part(k, part, gbk) || utf8;
      if (Writer::HoldsWaves(k)) break;
    }
    s.out.emplace(s.sink, utf8);
    if (utf8) s.out->Part(u"\uFEFF", "");
    s.Emit(s.next);
    s.walker.emplace(size / sizeof(WaveEntry), &*s.out);
  }
  if (id == kCardInfoBlock && (s.walker->Finish() != s.waves || s.walker->notes)) return false;
  s.block = id;
  s.size = size;
  s.filled = 0;
  return true;
}

bool StreamedDecompile::BlockBytes(std::span<const uint8_t> bytes) {
  State& s = *state;
  s.filled += bytes.size();
  if (s.block == kWaveListBlock) {
    // An entry may be cut between two pieces.
    size_t at = 0;
    if (s.entryFilled) {
      const size_t n = std::min(bytes.size(), sizeof(WaveEntry) - s.entryFilled);
      std::memcpy(s.entry + s.entryFilled, bytes.data(), n);
      s.entryFilled += n;
      at = n;
      if (s.entryFilled < sizeof(WaveEntry)) return true;
      WaveEntry e;
      std::memcpy(&e, s.entry, sizeof e);
      s.walker->Take(e);
      s.entryFilled = 0;
    }
    for (; at + sizeof(WaveEntry) <= bytes.size(); at += sizeof(WaveEntry)) {
      WaveEntry e;
      std::memcpy(&e, bytes.data() + at, sizeof e);
      s.walker->Take(e);
    }
    s.entryFilled = bytes.size() - at;
    std::memcpy(s.entry, bytes.data() + at, s.entryFilled);
  } else {
    auto* record =
        s.block == kBasicInfoBlock ? reinterpret_cast<uint8_t*>(&s.basic) : reinterpret_cast<uint8_t*>(&s.card);
    std::memcpy(record + s.filled - bytes.size(), bytes.data(), bytes.size());
  }
  return true;
}

std::optional<DescriptionFacts> StreamedDecompile::Finish(const LevelStream& stream) {
  State& s = *state;
  if (!stream.Intact() || s.block != kCardInfoBlock || s.filled != s.size) return std::nullopt;
  WriteCardSettings(s.w, s.losses, s.card);
  if (!s.Lossless() || !s.Emit(s.next)) return std::nullopt;
  s.out->Flush();
  return DescriptionFacts{s.out->Utf8(), 0};
}
