/*
 * Holds the table of sections and keys and answers lookups on it. Small constexpr builders make
 * the rows, and FIELD ties each row to a record member, whose type decides the block the row
 * belongs to. Readers take the rows of one block through RulesFilling, while FindKeyAt goes from a
 * key as written in a file back to its row. The order of the rows matters twice: it is the reading
 * order, and rows of one block must stay next to each other. The tables are constants, so the
 * spans and pointers handed out stay valid for the whole run.
 */
#include "description/format_rules.h"

#include <algorithm>

#include "description/name_folding.h"

namespace {

constexpr SectionRule kSections[] = {
    {keys::kFileInformation, u"关卡名、作者名和关卡简介。三项都必须填写。"},
    {keys::kBasicInformation, u"背景、难度、路线、四个虚无开关、五项加点和开始阳光。"},
    {keys::kWaveInformation, u"关卡总波数，以及每一波的僵尸：第1波僵尸1类型、第1波僵尸1行数……"},
    {keys::kCardInformation, u"卡槽数量、两个开关、开局的卡槽卡片，以及禁用、未拥有和强制携带的卡片。"},
};

// The overloads of Field pick the block from the type of the member pointer, so a row cannot name
// a block its member is not in. Exactly one of the pointers in RecordField is set; the others stay
// null. A new record type needs its own overload.
constexpr RecordField Field(std::string_view name, std::u16string FileInformation::*text) {
  return {.block = kDocumentTexts, .name = name, .text = text};
}
constexpr RecordField Field(std::string_view name, Int32LE BasicInfoRecord::*member) {
  return {.block = kBasicInfoBlock, .name = name, .basic = member};
}
constexpr RecordField Field(std::string_view name, Int32LE WaveEntry::*member) {
  return {.block = kWaveListBlock, .name = name, .wave = member};
}
constexpr RecordField Field(std::string_view name, Int32LE CardInfoRecord::*member) {
  return {.block = kCardInfoBlock, .name = name, .card = member};
}
// A pointer to the whole array, not to one element: the row covers all kSlotCardCount slots, and
// the array size is part of the type that selects this overload.
constexpr RecordField Field(std::string_view name, Int32LE (CardInfoRecord::*slots)[kSlotCardCount]) {
  return {.block = kCardInfoBlock, .name = name, .slots = slots};
}
constexpr RecordField Field(std::string_view name, uint8_t (CardInfoRecord::*marks)[kCardFlagCount]) {
  return {.block = kCardInfoBlock, .name = name, .marks = marks};
}
// The member and its name, written once.
#define FIELD(Record, member) Field(#member, &Record::member)

using K = KeyKind;

// The families of keys, each family's reading written once.
constexpr KeyRule Text(std::string_view key, std::string_view failure, RecordField field, std::u16string_view help,
                       bool lineBreaks = false) {
  // No `absent` is given because a missing text is a failure, not a default. Designated
  // initializers must follow the declaration order in KeyRule, here and in the rows below.
  return {.section = keys::kFileInformation,
          .key = key,
          .kind = K::kText,
          .failure = failure,
          .lineBreaks = lineBreaks,
          .field = field,
          .help = help};
}
// 是 turns it on (1); anything else, 否 included, leaves it off.
constexpr KeyRule YesSwitch(std::string_view key, RecordField field, std::u16string_view help) {
  // ReadSetting computes the other value as 1 - whenWord, so an absent key gives 0 here.
  // `otherWord` plays no part in that read.
  return {.section = keys::kBasicInformation,
          .key = key,
          .kind = K::kYesSwitch,
          .word = keys::kYes,
          .whenWord = 1,
          .otherWord = keys::kNo,
          .field = field,
          .help = help};
}
// 否 stores 0; anything else, 是 included, stores 1.
constexpr KeyRule NoSwitch(std::string_view key, RecordField field, std::u16string_view help) {
  // The mirror image of YesSwitch: with whenWord 0, an absent key gives 1 - 0 = 1.
  return {.section = keys::kCardInformation,
          .key = key,
          .kind = K::kNoSwitch,
          .word = keys::kNo,
          .whenWord = 0,
          .otherWord = keys::kYes,
          .field = field,
          .help = help};
}
// An amount stored as read: no limit, though a negative one means nothing.
constexpr KeyRule Amount(std::string_view section, std::string_view key, int32_t absent, RecordField field,
                         std::u16string_view help) {
  // `most` keeps its default, the largest int32_t, so ReadSetting can never find the value too
  // large and no failure message is needed. With `least` at 0, a value of -5 is still stored as
  // -5, but ReadsAsWritten is false for it.
  return {
      .section = section, .key = key, .kind = K::kInteger, .absent = absent, .least = 0, .field = field, .help = help};
}
// A plant list that marks each plant until its first item that is none.
constexpr KeyRule MarkList(std::string_view key, uint8_t absent, uint8_t mark, RecordField field,
                           std::u16string_view help) {
  // `absent` fills the bytes and `mark` overwrites those of the listed plants, so the two must
  // differ for a list to have an effect. The banned list uses 1 and 0: in allowedCards a listed
  // plant goes from 1 to 0. The forced list uses 0 and 1 the other way round.
  return {.section = keys::kCardInformation,
          .key = key,
          .kind = K::kMarkList,
          .absent = absent,
          .mark = mark,
          .names = &PlantNames,
          .field = field,
          .help = help};
}

// In the order a compile reads them, one step after another; the readers
// walk these rows, so this order is the reading order.
constexpr KeyRule kKeys[] = {
    Text(keys::kLevelName, messages::kNoLevelName, FIELD(FileInformation, levelName),
         u"关卡的名字。必须填写；最长 20479 字节，更长的部分被截掉。"),
    Text(keys::kAuthor, messages::kNoAuthor, FIELD(FileInformation, author),
         u"作者的名字。必须填写；最长 20479 字节，更长的部分被截掉。"),
    Text(keys::kDescription, messages::kNoDescription, FIELD(FileInformation, description),
         u"关卡简介。必须填写；“<br/>”表示换行；最长 20479 字节，更长的部分被截掉。", true),

    {.section = keys::kBasicInformation,
     .key = keys::kScene,
     .kind = K::kSceneName,
     .names = &SceneNames,
     .failure = messages::kUnknownScene,
     .field = FIELD(BasicInfoRecord, sceneId),
     .help = u"关卡的背景，写场景名，如“枫威湖”。必须填写，名字要一字不差（lvbtool names scenes 列出全部）。"},
    {.section = keys::kBasicInformation,
     .key = keys::kDifficulty,
     .kind = K::kDifficultyName,
     .names = &DifficultyNames,
     .failure = messages::kUnknownDifficulty,
     .field = FIELD(BasicInfoRecord, difficultyId),
     .help = u"关卡难度：Easy、Medium、Hard、Impossible 或 Unbalanced，区分大小写。必须填写。"},
    {.section = keys::kBasicInformation,
     .key = keys::kRoute,
     .kind = K::kRouteWord,
     .word = keys::kGuidedRoute,
     .whenWord = 0,
     .field = FIELD(BasicInfoRecord, selectedRoute),
     .help = u"所选路线。写“导向蓟线”记为 0；不写或写别的都记为 1。"},
    YesSwitch(keys::kSlotVoid, FIELD(BasicInfoRecord, slotVoid),
              u"卡槽虚无开关。只有写“是”才打开（1）；不写、写“否”或别的都是关闭（0）。"),
    YesSwitch(keys::kCartVoid, FIELD(BasicInfoRecord, cartVoid),
              u"推车虚无开关。只有写“是”才打开（1）；不写、写“否”或别的都是关闭（0）。"),
    YesSwitch(keys::kSunVoid, FIELD(BasicInfoRecord, sunVoid),
              u"阳光虚无开关。只有写“是”才打开（1）；不写、写“否”或别的都是关闭（0）。"),
    YesSwitch(keys::kBonusVoid, FIELD(BasicInfoRecord, bonusVoid),
              u"加点虚无开关。只有写“是”才打开（1）；不写、写“否”或别的都是关闭（0）。"),
    {.section = keys::kWaveInformation,
     .key = keys::kWaveCount,
     .kind = K::kInteger,
     .absent = 0,
     .least = 0,
     .most = kMaxWaveCount,
     .failure = messages::kTooManyWaves,
     .field = FIELD(BasicInfoRecord, waveCount),
     .help = u"关卡的总波数：读取第 1 波到这一波的僵尸。整数，默认 0（没有波）；大于 9999 时编译失败。",
     .whenAbsent = u"没有写“关卡总波数”，读作 0：这个关卡没有僵尸"},
    Amount(keys::kBasicInformation, keys::kSlotBonus, 0, FIELD(BasicInfoRecord, slotBonus),
           u"卡槽加点，整数，默认 0，照写入记录。"),
    Amount(keys::kBasicInformation, keys::kSunBonus, 0, FIELD(BasicInfoRecord, sunBonus),
           u"阳光加点，整数，默认 0，照写入记录。"),
    Amount(keys::kBasicInformation, keys::kCartBonus, 0, FIELD(BasicInfoRecord, cartBonus),
           u"推车加点，整数，默认 0，照写入记录。"),
    Amount(keys::kBasicInformation, keys::kPassiveBonus, 0, FIELD(BasicInfoRecord, passiveBonus),
           u"被动加点，整数，默认 0，照写入记录。"),
    Amount(keys::kBasicInformation, keys::kActiveBonus, 0, FIELD(BasicInfoRecord, activeBonus),
           u"主动加点，整数，默认 0，照写入记录。"),
    Amount(keys::kBasicInformation, keys::kStartingSun, 0, FIELD(BasicInfoRecord, startingSun),
           u"开局时的阳光，整数，默认 0，照写入记录。"),

    {.section = keys::kWaveInformation,
     .key = keys::kTypeSuffix,
     .kind = K::kWaveZombieType,
     .names = &ZombieNames,
     .failure = messages::kUnknownZombie,
     .field = FIELD(WaveEntry, zombieId),
     .help = u"第 w 波第 n 个僵尸的类型，写僵尸名（lvbtool names zombies 列出全部）。每波的僵尸从 1 起连续编号，"
             u"第一个没有类型的编号结束这一波；名字不认识时编译失败。"},
    {.section = keys::kWaveInformation,
     .key = keys::kRowSuffix,
     .kind = K::kWaveZombieRow,
     .absent = -1,
     .least = -1,
     .field = FIELD(WaveEntry, row),
     .help = u"第 w 波第 n 个僵尸所在的行，整数；不写记为 -1。没有类型的僵尸，行数不会被读取。"},

    Amount(keys::kCardInformation, keys::kSlotCount, 4, FIELD(CardInfoRecord, slotCount),
           u"卡槽的数量，整数，默认 4，照写入记录。"),
    NoSwitch(keys::kNoCardSelection, FIELD(CardInfoRecord, noCardSelection),
             u"不启用选卡。只有写“否”才记为 0（启用选卡）；不写、写“是”或别的都记为 1。"),
    NoSwitch(keys::kNoZombiePreview, FIELD(CardInfoRecord, noZombiePreview),
             u"不预览僵尸。只有写“否”才记为 0（预览僵尸）；不写、写“是”或别的都记为 1。"),
    {.section = keys::kCardInformation,
     .key = keys::kSlotCards,
     .kind = K::kSlotList,
     .absent = -1,
     .names = &PlantNames,
     .field = FIELD(CardInfoRecord, slotCards),
     .help = u"开局放进卡槽的卡片：植物名用英文逗号 , 隔开，依次放进卡槽 1 到 8；空项或不认识的名字让那个卡槽空着，"
             u"第 9 项起被忽略。默认全空。"},
    MarkList(keys::kBannedCards, 1, 0, FIELD(CardInfoRecord, allowedCards),
             u"禁用的卡片：植物名用英文逗号 , 隔开；列表在第一个不是植物名的项处结束。默认不禁用。"),
    MarkList(keys::kNotOwnedCards, 1, 0, FIELD(CardInfoRecord, ownedCards),
             u"未拥有的卡片：植物名用英文逗号 , 隔开；列表在第一个不是植物名的项处结束。默认全部拥有。"),
    MarkList(keys::kForcedCards, 0, 1, FIELD(CardInfoRecord, forcedCards),
             u"必须携带的卡片：植物名用英文逗号 , 隔开；列表在第一个不是植物名的项处结束。默认不强制。"),
};

#undef FIELD

}  // namespace

std::span<const SectionRule> SectionRules() { return kSections; }
std::span<const KeyRule> KeyRules() { return kKeys; }

// Returns the first unbroken run of rows whose field lies in `block`. The wave count row shows why
// the block is compared and not the section: it is written under 波数信息 but fills BasicInfoRecord,
// so it comes out with the basic settings. A block that no row fills gives an empty span.
std::span<const KeyRule> RulesFilling(BlockId block) {
  const auto begin =
      std::find_if(std::begin(kKeys), std::end(kKeys), [&](const KeyRule& rule) { return rule.field.block == block; });
  // The run ends at the first row of another block. A row of the same block placed further down
  // would be left out without any error, so new rows belong inside their block's run.
  const auto end = std::find_if(begin, std::end(kKeys), [&](const KeyRule& rule) { return rule.field.block != block; });
  return {begin, end};
}

// The result of the search is dereferenced without a check, so every kind passed in must have a
// row in kKeys. For a kind with several rows the table order decides: kInteger gives the wave
// count.
const KeyRule& RuleOfKind(KeyKind kind) {
  return *std::find_if(std::begin(kKeys), std::end(kKeys), [&](const KeyRule& rule) { return rule.kind == kind; });
}

// Finds fixed keys only. Both section and key must match, so a key written under the wrong section
// is not found.
const KeyRule* FindKeyRule(std::string_view section, std::string_view key) {
  for (const KeyRule& rule : kKeys) {
    // These two rows hold just a suffix in `key`. Without this test a line named 类型 in the wave
    // section would pass for a real key.
    const bool perZombie = rule.kind == KeyKind::kWaveZombieType || rule.kind == KeyKind::kWaveZombieRow;
    if (!perZombie && FoldedEqual(rule.section, section) && FoldedEqual(rule.key, key)) return &rule;
  }
  return nullptr;
}

const SectionRule* FindSectionRule(std::string_view section) {
  for (const SectionRule& rule : kSections)
    if (FoldedEqual(rule.name, section)) return &rule;
  return nullptr;
}

// Builds the full type key and cuts the suffix off again, so the prefix comes from the same
// builder as the complete keys. For wave 3 and zombie 12, 第3波僵尸12类型 loses its last 4 bytes and
// leaves 第3波僵尸12. The wave has to be set before TypeKey is called. The result owns its bytes and
// does not depend on the local builder.
std::string WaveZombieKey(int32_t wave, int32_t zombie) {
  WaveKeyBuilder builder;
  builder.Wave(wave);
  const std::string_view typeKey = builder.TypeKey(zombie);
  return std::string(typeKey.substr(0, typeKey.size() - keys::kTypeSuffix.size()));
}

std::optional<WaveKeyParts> ParseWaveZombieKey(std::string_view key) {
  // Numbers of up to 18 digits: past what any reader asks for, within int64_t.
  constexpr uint64_t kLimit = 1000000000000000000u;
  wave_keys::Parts parts;
  // The same limit applies to both numbers. It lies below the largest int64_t, about 9.2 * 10^18,
  // so the casts below keep the value.
  if (!wave_keys::ParseKey<kLimit, kLimit>(key, parts)) return std::nullopt;
  // Asked for every entry lint walks.
  static const KeyRule* const typeRule = &RuleOfKind(KeyKind::kWaveZombieType);
  // Function-local statics: the table is searched on the first call that gets this far, and later
  // calls reuse the pointer.
  static const KeyRule* const rowRule = &RuleOfKind(KeyKind::kWaveZombieRow);
  return WaveKeyParts{static_cast<int64_t>(parts.wave), static_cast<int64_t>(parts.zombie),
                      parts.row ? rowRule : typeRule};
}

// A result with `wave` set is a zombie's key, one without it a fixed key, so callers can tell the
// two apart without looking at the kind. Section names are compared with ASCII case folded.
std::optional<KeyAt> FindKeyAt(std::string_view section, std::string_view key) {
  // Wave keys first: most keys of a large level are.
  if (const auto wave = ParseWaveZombieKey(key); wave && FoldedEqual(wave->rule->section, section))
    return KeyAt{wave->rule, wave};
  // A wave key in a foreign section also gets here. 第1波僵尸1类型 under 卡片信息 matches no fixed key, so
  // the answer is nullopt.
  if (const KeyRule* rule = FindKeyRule(section, key)) return KeyAt{rule, std::nullopt};
  return std::nullopt;
}

// Sections are compared byte for byte, without folding, so `section` should be a row of
// SectionRules and not a name taken from a file. The wave section yields a single key, 关卡总波数,
// because its other two rows are suffixes.
std::vector<const KeyRule*> FixedKeysOf(const SectionRule& section) {
  std::vector<const KeyRule*> out;
  for (const KeyRule& rule : kKeys)
    if (rule.section == section.name && rule.kind != KeyKind::kWaveZombieType && rule.kind != KeyKind::kWaveZombieRow)
      out.push_back(&rule);
  return out;
}
