#include "report/decompile.h"

#include <algorithm>
#include <vector>

#include "description/format_rules.h"
#include "report/level_records.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

// A value as it must be written to read back as `text`.
std::u16string Quoted(std::u16string_view text) {
  if (ValueNeedsQuotes(text)) return u"\"" + std::u16string(text) + u"\"";
  return std::u16string(text);
}

// Whether the text converts to GBK without loss; `gbk` is its conversion. A
// character GBK lacks becomes '?', and no GBK pair holds that byte.
bool FitsGbk(std::u16string_view text, std::string_view gbk) {
  return std::count(gbk.begin(), gbk.end(), '?') == std::count(text.begin(), text.end(), u'?');
}

std::u16string Wide(std::string_view gbk) { return AnsiToWide(gbk); }

std::u16string KeyName(const KeyRule& rule) { return u"“" + Wide(rule.key) + u"”"; }

// The entries of each section, written in the order of the sections.
class Writer {
 public:
  void Entry(std::string_view section, std::u16string_view key, std::u16string_view value) {
    Body(section) += std::u16string(key) + u"=" + std::u16string(value) + u"\r\n";
  }
  void Entry(const KeyRule& rule, std::u16string_view value) { Entry(rule.section, Wide(rule.key), value); }
  // The wave entries, which end their section: in GBK as the tables hold them,
  // since on a large level they are nearly the whole file.
  void WaveEntry(std::string_view key, std::string_view value) {
    waves.append(key).append("=").append(value).append("\r\n");
  }
  WrittenDescription Finish() const {
    std::vector<std::u16string> parts;  // each section without its wave entries
    for (size_t s = 0; s < SectionRules().size(); ++s)
      parts.push_back((s ? u"\r\n[" : u"[") + Wide(SectionRules()[s].name) + u"]\r\n" + bodies[s]);
    std::vector<std::string> gbk;
    WrittenDescription out;
    for (const std::u16string& part : parts) {
      gbk.push_back(WideToAnsi(part));
      out.utf8 = out.utf8 || !FitsGbk(part, gbk.back());
    }
    if (out.utf8) out.bytes = "\xEF\xBB\xBF";
    size_t size = waves.size();
    for (const std::string& g : gbk) size += g.size();
    out.bytes.reserve(size + 3);  // exact for GBK; UTF-8 grows as it must
    for (size_t s = 0; s < parts.size(); ++s) {
      if (out.utf8)
        out.bytes += EncodeUtf8(parts[s]);
      else
        out.bytes += gbk[s];
      if (SectionRules()[s].name != waveSection) continue;
      if (out.utf8)
        out.bytes += EncodeUtf8(Wide(waves));
      else
        out.bytes += waves;  // not through ?:, which would copy it first
    }
    return out;
  }

 private:
  std::u16string& Body(std::string_view section) {
    for (size_t s = 0; s < SectionRules().size(); ++s)
      if (SectionRules()[s].name == section) return bodies[s];
    return bodies[0];  // every rule names one of the sections
  }
  std::vector<std::u16string> bodies = std::vector<std::u16string>(SectionRules().size());
  std::string waves;
  std::string_view waveSection = RuleOfKind(KeyKind::kWaveZombieType).section;
};

// A name, switch or integer of a record as its rule reads it back; false
// when no value written there gives it.
bool WriteSetting(Writer& w, const KeyRule& rule, int32_t value, std::u16string& problem) {
  switch (rule.kind) {
    case KeyKind::kSceneName:
    case KeyKind::kDifficultyName: {
      const std::string_view name = CanonicalName(*rule.names, value);
      if (name.empty()) return problem = KeyName(rule) + u"的编号 " + DecimalText(value) + u" 没有对应的名字", false;
      w.Entry(rule, Wide(name));
      return true;
    }
    case KeyKind::kYesSwitch:
    case KeyKind::kNoSwitch:
    case KeyKind::kRouteWord:
      if (value != 0 && value != 1)
        return problem = KeyName(rule) + u"的值 " + DecimalText(value) + u" 不是 0 或 1", false;
      if (value == rule.whenWord) w.Entry(rule, Wide(rule.word));
      return true;
    default:
      if (value > rule.most)
        return problem = KeyName(rule) + u"的值 " + DecimalText(value) + u" 大于 " + DecimalText(rule.most), false;
      if (value != rule.absent) w.Entry(rule, DecimalText(value));
      return true;
  }
}

bool WriteSlots(Writer& w, const KeyRule& rule, const Int32LE (&slots)[kSlotCardCount], std::u16string& problem) {
  int last = -1;
  for (int i = 0; i < kSlotCardCount; ++i) {
    if (slots[i] == rule.absent) continue;
    if (CanonicalName(*rule.names, slots[i]).empty())
      return problem = KeyName(rule) + u"中有未知的植物编号 " + DecimalText(slots[i]), false;
    last = i;
  }
  if (last < 0) return true;
  std::u16string list;
  for (int i = 0; i <= last; ++i) {
    if (i) list += u",";
    if (slots[i] != rule.absent) list += Wide(CanonicalName(*rule.names, slots[i]));
  }
  w.Entry(rule, list);
  return true;
}

bool WriteMarks(Writer& w, const KeyRule& rule, const uint8_t (&cards)[kCardFlagCount], std::u16string& problem) {
  std::u16string list;
  for (int id = 0; id < kCardFlagCount; ++id) {
    if (cards[id] == rule.absent) continue;
    if (cards[id] != rule.mark || CanonicalName(*rule.names, id).empty())
      return problem = KeyName(rule) + u"中有无法写出的标记", false;
    if (!list.empty()) list += u",";
    list += Wide(CanonicalName(*rule.names, id));
  }
  if (!list.empty()) w.Entry(rule, list);
  return true;
}

// The texts as a description writes them: each line feed of the description
// as the marker that reads back as one.
std::u16string WrittenText(const KeyRule& rule, const std::u16string& text) {
  if (!rule.lineBreaks) return text;
  std::u16string out;
  for (char16_t u : text) out += u == u'\n' ? std::u16string(keys::kLineBreakMarker) : std::u16string(1, u);
  return out;
}

}  // namespace

std::variant<WrittenDescription, std::u16string> WriteDescription(const CompiledLevel& level) {
  const LevelRecords records = DecodeRecords(level);
  if (level.version != kVersion) return u"版本号不是 0.16j";
  if (level.BlockCount() != 3 || !records.basicInfo || !records.waveList || !records.cardInfo)
    return u"文件没有恰好一个基础信息、波数信息和卡片信息数据块";
  const FileInformation texts{level.levelName, level.author, level.description};
  Writer w;
  std::u16string problem;
  for (const KeyRule& rule : RulesFilling(kDocumentTexts)) {
    const std::u16string& t = texts.*rule.field.text;
    if (t.empty()) return KeyName(rule) + u"为空，编译时会被拒绝";
    for (size_t i = 0; i < t.size(); ++i) {
      const char16_t u = t[i];
      if (u == 0 || u == u'\r' || (u == u'\n' && !rule.lineBreaks)) return u"文本中含有无法写入描述文件的字符";
      // A surrogate half stands only in a pair; no text file holds one alone.
      const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
      const bool pairedLow = i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF;
      if ((high && !pairedLow) || (low && (i == 0 || t[i - 1] < 0xD800 || t[i - 1] > 0xDBFF)))
        return u"文本中有不成对的 UTF-16 代理项";
    }
    if (rule.lineBreaks && t.find(keys::kLineBreakMarker) != std::u16string::npos)
      return KeyName(rule) + u"中含有 " + std::u16string(keys::kLineBreakMarker) + u"，编译时会变成换行";
    const std::u16string written = WrittenText(rule, t);
    // The reader cuts values at this many GBK bytes, markers and all.
    if (WideToAnsi(written).size() > kMaxValueBytes)
      return u"文本超过 " + DecimalText(static_cast<int64_t>(kMaxValueBytes)) + u" 字节，编译时会被截断";
    w.Entry(rule, Quoted(written));
  }

  const BasicInfoRecord& b = *records.basicInfo;
  for (const KeyRule& rule : RulesFilling(kBasicInfoBlock))
    if (!WriteSetting(w, rule, b.*rule.field.basic, problem)) return problem;

  const auto waves = SplitWaves(*records.waveList);
  if (!waves || static_cast<int64_t>(waves->size()) != std::max<int64_t>(0, b.waveCount))
    return u"波数信息数据块与关卡总波数不符";
  const KeyRule& typeRule = RuleOfKind(KeyKind::kWaveZombieType);
  const KeyRule& rowRule = RuleOfKind(KeyKind::kWaveZombieRow);
  WaveKeyBuilder keys;
  std::string row;
  for (size_t wave = 0; wave < waves->size(); ++wave) {
    keys.Wave(static_cast<int32_t>(wave + 1));
    for (size_t n = 0; n < (*waves)[wave].size(); ++n) {
      const WaveEntry& e = (*waves)[wave][n];
      const std::string_view name = CanonicalName(*typeRule.names, e.zombieId);
      if (name.empty() || e.reserved != 0) return u"波数信息中有未知的僵尸编号";
      w.WaveEntry(keys.TypeKey(static_cast<int32_t>(n + 1)), name);
      if (e.row != rowRule.absent) {
        row.clear();
        AppendDecimal(row, e.row);
        w.WaveEntry(keys.RowKey(), row);
      }
    }
  }

  const CardInfoRecord& c = *records.cardInfo;
  for (const KeyRule& rule : RulesFilling(kCardInfoBlock)) {
    const RecordField& field = rule.field;
    const bool written = field.card    ? WriteSetting(w, rule, c.*field.card, problem)
                         : field.slots ? WriteSlots(w, rule, c.*field.slots, problem)
                                       : WriteMarks(w, rule, c.*field.marks, problem);
    if (!written) return problem;
  }

  return w.Finish();
}
