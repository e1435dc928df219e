#include "lvbtool/lsp/description_knowledge.h"

#include "description/keys.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

struct FixedKey {
  std::string_view section, key;
  ValueKind kind;
};

const std::vector<FixedKey>& FixedKeys() {
  using namespace keys;
  static const std::vector<FixedKey> all = {
      {kFileInformation, kLevelName, ValueKind::kText},
      {kFileInformation, kAuthor, ValueKind::kText},
      {kFileInformation, kDescription, ValueKind::kText},
      {kBasicInformation, kScene, ValueKind::kScene},
      {kBasicInformation, kDifficulty, ValueKind::kDifficulty},
      {kBasicInformation, kRoute, ValueKind::kRoute},
      {kBasicInformation, kSlotVoid, ValueKind::kYesSwitch},
      {kBasicInformation, kCartVoid, ValueKind::kYesSwitch},
      {kBasicInformation, kSunVoid, ValueKind::kYesSwitch},
      {kBasicInformation, kBonusVoid, ValueKind::kYesSwitch},
      {kBasicInformation, kSlotBonus, ValueKind::kInteger},
      {kBasicInformation, kSunBonus, ValueKind::kInteger},
      {kBasicInformation, kCartBonus, ValueKind::kInteger},
      {kBasicInformation, kPassiveBonus, ValueKind::kInteger},
      {kBasicInformation, kActiveBonus, ValueKind::kInteger},
      {kBasicInformation, kStartingSun, ValueKind::kInteger},
      {kWaveInformation, kWaveCount, ValueKind::kInteger},
      {kCardInformation, kSlotCount, ValueKind::kInteger},
      {kCardInformation, kNoCardSelection, ValueKind::kNoSwitch},
      {kCardInformation, kNoZombiePreview, ValueKind::kNoSwitch},
      {kCardInformation, kSlotCards, ValueKind::kSlotList},
      {kCardInformation, kBannedCards, ValueKind::kPlantList},
      {kCardInformation, kNotOwnedCards, ValueKind::kPlantList},
      {kCardInformation, kForcedCards, ValueKind::kPlantList},
  };
  return all;
}

std::u16string W(std::string_view gbk) { return AnsiToWide(gbk); }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i += GbkCharLength(a, i)) {
    const size_t n = GbkCharLength(a, i);
    if (n == 1) {
      const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
      if (fold(a[i]) != fold(b[i])) return false;
    } else if (a.substr(i, 2) != b.substr(i, 2)) {
      return false;
    }
  }
  return true;
}

std::u16string KindHelp(ValueKind kind) {
  switch (kind) {
    case ValueKind::kText: return u"文本";
    case ValueKind::kInteger: return u"整数，不写时为 0";
    case ValueKind::kScene: return u"背景名";
    case ValueKind::kDifficulty: return u"难度名（区分大小写）";
    case ValueKind::kRoute: return u"写“导向蓟线”选导向蓟线，其他都选另一条路线";
    case ValueKind::kYesSwitch: return u"开关：只有“是”打开";
    case ValueKind::kNoSwitch: return u"开关：只有“否”关掉";
    case ValueKind::kSlotList: return u"植物名，用英文逗号分开，最多 8 个";
    case ValueKind::kPlantList: return u"植物名，用英文逗号分开；列表在第一个不是植物名的地方结束";
    case ValueKind::kZombie: return u"僵尸名";
    case ValueKind::kRow: return u"整数：僵尸出现的行";
  }
  return u"";
}

KeyFacts Facts(std::string_view section, std::string key, ValueKind kind) {
  return KeyFacts{section, std::move(key), kind, KindHelp(kind)};
}

}  // namespace

const std::vector<std::string_view>& SectionNamesInOrder() {
  static const std::vector<std::string_view> names = {keys::kFileInformation, keys::kBasicInformation,
                                                      keys::kWaveInformation, keys::kCardInformation};
  return names;
}

std::optional<std::string_view> KnownSection(std::string_view gbk) {
  for (std::string_view s : SectionNamesInOrder())
    if (SameName(s, gbk)) return s;
  return std::nullopt;
}

std::u16string SectionHelp(std::string_view section) {
  std::u16string help = u"节“" + W(section) + u"”，可写的键：";
  const auto all = KeysOfSection(section);
  for (size_t i = 0; i < all.size(); ++i) help += (i ? u"、" : u"") + W(all[i].key);
  if (section == keys::kWaveInformation) help += u"、第1波僵尸1类型、第1波僵尸1行数……";
  return help;
}

std::vector<KeyFacts> KeysOfSection(std::string_view section) {
  std::vector<KeyFacts> out;
  for (const FixedKey& k : FixedKeys())
    if (k.section == section) out.push_back(Facts(k.section, std::string(k.key), k.kind));
  return out;
}

std::optional<KeyFacts> FindKey(std::string_view section, std::string_view key) {
  const auto known = KnownSection(section);
  if (!known) return std::nullopt;
  for (const FixedKey& k : FixedKeys())
    if (k.section == *known && SameName(k.key, key)) return Facts(k.section, std::string(k.key), k.kind);
  if (*known == keys::kWaveInformation)
    if (const auto wave = ParseWaveKey(key)) {
      KeyFacts facts = Facts(*known, std::string(key), wave->isType ? ValueKind::kZombie : ValueKind::kRow);
      facts.help = u"第 " + DecimalText(wave->wave) + u" 波第 " + DecimalText(wave->zombie) + u" 个僵尸的" +
                   (wave->isType ? u"类型：" : u"行：") + facts.help;
      return facts;
    }
  return std::nullopt;
}

std::optional<WaveKey> ParseWaveKey(std::string_view key) {
  const auto number = [](std::string_view& rest) -> std::optional<int64_t> {
    size_t n = 0;
    while (n < rest.size() && n < 10 && rest[n] >= '0' && rest[n] <= '9') ++n;
    if (n == 0 || rest[0] == '0') return std::nullopt;
    int64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v * 10 + (rest[i] - '0');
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

std::string WaveKeyText(const WaveKey& key) {
  return std::string(keys::kWavePrefix) + std::to_string(key.wave) + std::string(keys::kWaveZombie) +
         std::to_string(key.zombie) + std::string(key.isType ? keys::kTypeSuffix : keys::kRowSuffix);
}

const NameTable* NamesFor(ValueKind kind) {
  switch (kind) {
    case ValueKind::kScene: return &SceneNames;
    case ValueKind::kDifficulty: return &DifficultyNames;
    case ValueKind::kZombie: return &ZombieNames;
    case ValueKind::kSlotList:
    case ValueKind::kPlantList: return &PlantNames;
    default: return nullptr;
  }
}

std::u16string_view NameKind(ValueKind kind) {
  switch (kind) {
    case ValueKind::kScene: return u"背景";
    case ValueKind::kDifficulty: return u"难度";
    case ValueKind::kZombie: return u"僵尸";
    case ValueKind::kSlotList:
    case ValueKind::kPlantList: return u"植物";
    default: return u"";
  }
}

std::vector<std::string_view> WordsFor(ValueKind kind) {
  switch (kind) {
    case ValueKind::kYesSwitch:
    case ValueKind::kNoSwitch: return {keys::kYes, keys::kNo};
    case ValueKind::kRoute: return {keys::kGuidedRoute};
    default: return {};
  }
}

bool IsList(ValueKind kind) { return kind == ValueKind::kSlotList || kind == ValueKind::kPlantList; }
