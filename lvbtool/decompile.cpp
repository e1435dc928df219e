/*
 * Turns a compiled level back into description text, or into a message saying why it cannot be
 * written. WriteDescription decodes the blocks into records, then goes section by section,
 * checking values just before it adds them to one Writer. A refusal at any point drops the text
 * gathered so far, so callers get a whole description or none. Values equal to an assumed default
 * are left out, and the encoding is chosen last, because it depends on the whole text.
 */
#include "lvbtool/decompile.h"

#include "text/cp936.h"
#include "description/keys.h"
#include "lvbtool/level_records.h"
#include "description/name_tables.h"
#include "text/unicode.h"

namespace {

// CR and LF are not in this set: WriteDescription refuses them or turns them into <br/> before
// Quoted sees the text.
bool IsBlankUnit(char16_t u) { return u == 0x09 || u == 0x0B || u == 0x0C || u == 0x1A || u == 0x20; }

// A value as it must be written to read back as `text`: quoted when blanks
// at its ends or quotes around it would otherwise be taken away.
std::u16string Quoted(std::u16string_view text) {
  const bool edgeBlank = !text.empty() && (IsBlankUnit(text.front()) || IsBlankUnit(text.back()));
  // The size test stops a lone quote from counting as its own partner. Quotes inside are not
  // escaped: "a" with its quotes becomes ""a"", and losing the outer pair on reading gives back
  // "a".
  const bool quoted = text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.front() == text.back();
  if (edgeBlank || quoted) return u"\"" + std::u16string(text) + u"\"";
  return std::u16string(text);
}

// Tests one unit at a time and takes a "?" from WideToAnsi as the sign of no GBK form, so a real
// question mark has to be let through first.
bool FitsGbk(std::u16string_view text) {
  for (char16_t u : text)
    if (u != u'?' && WideToAnsi(std::u16string_view(&u, 1)) == "?") return false;
  return true;
}

std::u16string Wide(std::string_view gbk) { return AnsiToWide(gbk); }

class Writer {
 public:
  void Section(std::string_view name) {
    if (!text.empty()) text += u"\r\n";
    text += u"[" + Wide(name) + u"]\r\n";
  }
  // The value goes in as given; callers pass free text through Quoted first.
  void Entry(std::string_view key, std::u16string_view value) {
    text += Wide(key) + u"=" + std::u16string(value) + u"\r\n";
  }
  void Entry(std::u16string_view key, std::u16string_view value) {
    text += std::u16string(key) + u"=" + std::u16string(value) + u"\r\n";
  }
  std::u16string text;
};

}  // namespace

std::variant<WrittenDescription, std::u16string> WriteDescription(const CompiledLevel& level) {
  const LevelRecords records = DecodeRecords(level);
  if (level.version != kVersion) return u"版本号不是 0.16j";
  // Three blocks in total with all three records present leaves no room for a duplicate or an
  // unknown block.
  if (level.blocks.size() != 3 || !records.basicInfo || !records.waveList || !records.cardInfo)
    return u"文件没有恰好一个基础信息、波数信息和卡片信息数据块";
  for (const std::u16string* t : {&level.levelName, &level.author, &level.description}) {
    if (t->empty()) return u"关卡名、作者名或关卡简介为空，编译时会被拒绝";
    for (size_t i = 0; i < t->size(); ++i) {
      const char16_t u = (*t)[i];
      // Comparing addresses tells the description from the two names: it alone may hold line
      // feeds, which are written as markers further down.
      if (u == 0 || u == u'\r' || (u == u'\n' && t != &level.description)) return u"文本中含有无法写入描述文件的字符";
      // A surrogate half stands only in a pair; no text file holds one alone.
      const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
      const bool pairedLow = i + 1 < t->size() && (*t)[i + 1] >= 0xDC00 && (*t)[i + 1] <= 0xDFFF;
      // D83D DE00 passes, since each half finds its partner. D83D at the end fails, and so does
      // DE00 at the start or after another low half.
      if ((high && !pairedLow) || (low && (i == 0 || (*t)[i - 1] < 0xD800 || (*t)[i - 1] > 0xDBFF)))
        return u"文本中有不成对的 UTF-16 代理项";
    }
  }
  if (level.description.find(u"<br/>") != std::u16string::npos) return u"关卡简介中含有 <br/>，编译时会变成换行";

  Writer w;
  w.Section(keys::kFileInformation);
  w.Entry(keys::kLevelName, Quoted(level.levelName));
  w.Entry(keys::kAuthor, Quoted(level.author));
  std::u16string description;
  // Entries take one line each, so "a", line feed, "b" becomes a<br/>b. This longer form is also
  // the one measured against the length limit at the end.
  for (char16_t u : level.description) description += u == u'\n' ? std::u16string(u"<br/>") : std::u16string(1, u);
  w.Entry(keys::kDescription, Quoted(description));

  const BasicInfoRecord& b = *records.basicInfo;
  const std::string_view scene = CanonicalName(SceneNames, b.sceneId), difficulty = CanonicalName(DifficultyNames, b.difficultyId);
  if (scene.empty() || difficulty.empty()) return u"背景或难度的编号没有对应的名字";
  // Each switch is written for only one of its two values, so a 2 would vanish without a trace;
  // hence the refusal.
  const auto yesNo = [](int32_t v) { return v == 0 || v == 1; };
  if (!yesNo(b.selectedRoute) || !yesNo(b.slotVoid) || !yesNo(b.cartVoid) || !yesNo(b.sunVoid) || !yesNo(b.bonusVoid))
    return u"基础信息中的开关不是 0 或 1";
  if (b.waveCount > kMaxWaveCount) return u"波数大于 9999";
  w.Section(keys::kBasicInformation);
  w.Entry(keys::kScene, Wide(scene));
  w.Entry(keys::kDifficulty, Wide(difficulty));
  // Only 0 is written for the route, while the void switches below are written only for 1. The
  // absent key stands for the other value.
  if (b.selectedRoute == 0) w.Entry(keys::kRoute, Wide(keys::kGuidedRoute));
  const std::pair<std::string_view, int32_t> switches[] = {
      {keys::kSlotVoid, b.slotVoid}, {keys::kCartVoid, b.cartVoid}, {keys::kSunVoid, b.sunVoid}, {keys::kBonusVoid, b.bonusVoid}};
  for (const auto& [key, value] : switches)
    if (value == 1) w.Entry(key, Wide(keys::kYes));
  const std::pair<std::string_view, int32_t> numbers[] = {
      {keys::kSlotBonus, b.slotBonus},       {keys::kSunBonus, b.sunBonus},       {keys::kCartBonus, b.cartBonus},
      {keys::kPassiveBonus, b.passiveBonus}, {keys::kActiveBonus, b.activeBonus}, {keys::kStartingSun, b.startingSun}};
  for (const auto& [key, value] : numbers)
    if (value != 0) w.Entry(key, DecimalText(value));

  const auto waves = SplitWaves(*records.waveList);
  // A negative wave count is matched with an empty list: -3 needs zero waves here, and -3 is still
  // written as the count.
  if (!waves || static_cast<int64_t>(waves->size()) != std::max<int64_t>(0, b.waveCount))
    return u"波数信息数据块与关卡总波数不符";
  w.Section(keys::kWaveInformation);
  if (b.waveCount != 0) w.Entry(keys::kWaveCount, DecimalText(b.waveCount));
  for (size_t wave = 0; wave < waves->size(); ++wave) {
    // Keys count from one, so the first zombie of the first wave gets WaveZombieKey(1, 1). A wave
    // without zombies writes nothing and survives only through the wave count.
    for (size_t n = 0; n < (*waves)[wave].size(); ++n) {
      const WaveEntry& e = (*waves)[wave][n];
      const std::string_view name = CanonicalName(ZombieNames, e.zombieId);
      // No key carries the reserved field, so a value other than 0 would be lost.
      if (name.empty() || e.reserved != 0) return u"波数信息中有未知的僵尸编号";
      const std::u16string prefix = Wide(WaveZombieKey(static_cast<int32_t>(wave + 1), static_cast<int32_t>(n + 1)));
      w.Entry(prefix + Wide(keys::kTypeSuffix), Wide(name));
      if (e.row != -1) w.Entry(prefix + Wide(keys::kRowSuffix), DecimalText(e.row));
    }
  }

  const CardInfoRecord& c = *records.cardInfo;
  if (!yesNo(c.noCardSelection) || !yesNo(c.noZombiePreview)) return u"卡片信息中的开关不是 0 或 1";
  w.Section(keys::kCardInformation);
  if (c.slotCount != 4) w.Entry(keys::kSlotCount, DecimalText(c.slotCount));
  // These two flags run opposite to the void switches: 1 is left out and 0 is written as a "no".
  if (c.noCardSelection == 0) w.Entry(keys::kNoCardSelection, Wide(keys::kNo));
  if (c.noZombiePreview == 0) w.Entry(keys::kNoZombiePreview, Wide(keys::kNo));
  int lastSlot = -1;
  for (int i = 0; i < kSlotCardCount; ++i) {
    if (c.slotCards[i] != -1 && CanonicalName(PlantNames, c.slotCards[i]).empty()) return u"卡槽中有未知的植物编号";
    if (c.slotCards[i] != -1) lastSlot = i;
  }
  // Empty slots after the last card are dropped, but gaps before it keep their comma. Cards A, -1,
  // B, then only -1 give lastSlot 2 and the list "A,,B".
  if (lastSlot >= 0) {
    std::u16string slots;
    for (int i = 0; i <= lastSlot; ++i) {
      if (i) slots += u",";
      if (c.slotCards[i] != -1) slots += Wide(CanonicalName(PlantNames, c.slotCards[i]));
    }
    w.Entry(keys::kSlotCards, slots);
  }
  // Lists the cards whose mark differs from `initial`, and returns false when a mark cannot be
  // expressed. With initial 1, a 0 is listed and a 2 is refused, as initial ^ 1 is 0. An id
  // without a plant name is refused only if its mark differs.
  const auto marks = [&](std::string_view key, const uint8_t (&cards)[kCardFlagCount], uint8_t initial) -> bool {
    std::u16string list;
    for (int id = 0; id < kCardFlagCount; ++id) {
      if (cards[id] == initial) continue;
      if (cards[id] != (initial ^ 1) || CanonicalName(PlantNames, id).empty()) return false;
      if (!list.empty()) list += u",";
      list += Wide(CanonicalName(PlantNames, id));
    }
    if (!list.empty()) w.Entry(key, list);
    return true;
  };
  if (!marks(keys::kBannedCards, c.allowedCards, 1) || !marks(keys::kNotOwnedCards, c.ownedCards, 1) ||
      !marks(keys::kForcedCards, c.forcedCards, 0))
    return u"卡片列表中有无法写出的标记";

  WrittenDescription out;
  // One character outside GBK moves the whole file to UTF-8, which then starts with a byte order
  // mark.
  out.utf8 = !FitsGbk(w.text);
  out.bytes = out.utf8 ? "\xEF\xBB\xBF" + EncodeUtf8(w.text) : WideToAnsi(w.text);
  // The reader cuts values at 20479 GBK bytes (the description with its markers).
  for (const std::u16string* t : {&level.levelName, &level.author, static_cast<const std::u16string*>(&description)})
    if (WideToAnsi(*t).size() > 20479) return u"文本超过 20479 字节，编译时会被截断";
  return out;
}
