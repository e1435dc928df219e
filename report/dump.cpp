#include "report/dump.h"

#include <cstdio>

#include "text/cp936.h"
#include "report/json.h"
#include "report/level_records.h"
#include "description/name_tables.h"
#include "text/unicode.h"
#include "text/visible_text.h"

namespace {

std::u16string Name(const NameTable& table, int32_t id) {
  const std::string_view name = CanonicalName(table, id);
  return name.empty() ? u"?" : AnsiToWide(name);
}

std::u16string Wide(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }
std::string Hex32(uint32_t v) {
  char b[11];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

std::string JsonName(const NameTable& table, int32_t id) {
  const std::string_view name = CanonicalName(table, id);
  return name.empty() ? "null" : JsonString(AnsiToWide(name));
}

std::string Ids(const uint8_t (&cards)[kCardFlagCount], uint8_t mark) {
  std::string out = "[";
  for (int id = 0; id < kCardFlagCount; ++id) {
    if (cards[id] != mark) continue;
    if (out.size() > 1) out += ", ";
    out += "{\"id\": " + std::to_string(id) + ", \"plant\": " + JsonName(PlantNames, id) + "}";
  }
  return out + "]";
}

std::u16string Names(const uint8_t (&cards)[kCardFlagCount], uint8_t mark) {
  std::u16string out;
  for (int id = 0; id < kCardFlagCount; ++id) {
    if (cards[id] != mark) continue;
    if (!out.empty()) out += u", ";
    out += Name(PlantNames, id) + u" (" + DecimalText(id) + u")";
  }
  return out.empty() ? u"-" : out;
}

}  // namespace

std::string UtcDate(uint32_t seconds) {
  // Days to a civil date (proleptic Gregorian), as in H. Hinnant's algorithm.
  const int64_t days = seconds / 86400, rest = seconds % 86400;
  const int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9, y = yoe + era * 400 + (m <= 2);
  char b[32];
  std::snprintf(b, sizeof b, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return b;
}

void DumpText(const CompiledLevel& level, const TextSink& write) {
  const LevelRecords r = DecodeRecords(level);
  const auto line = [&](std::u16string_view label, std::u16string_view value) {
    write(std::u16string(label) + u": " + std::u16string(value) + u"\n");
  };
  line(u"time stamp", DecimalText(level.timeStamp) + u" (" + Wide(UtcDate(level.timeStamp)) + u")");
  line(u"checksum", Wide(Hex32(level.storedChecksum)) +
                        (level.ChecksumValid() ? u" (valid)"
                                               : u" (INVALID, expected " + Wide(Hex32(level.computedChecksum)) + u")"));
  std::u16string description = level.description;
  for (size_t p = 0; (p = description.find(u'\n', p)) != std::u16string::npos; p += 5)
    description.replace(p, 1, u"<br/>");
  const std::pair<std::u16string_view, const std::u16string*> texts[] = {{u"level name", &level.levelName},
                                                                         {u"version", &level.version},
                                                                         {u"description", &description},
                                                                         {u"author", &level.author}};
  for (int i = 0; i < level.textsRead; ++i) line(texts[i].first, VisibleText(*texts[i].second));
  for (const CompiledBlock b : level.Blocks()) {
    if (b.id == kBasicInfoBlock && r.basicInfo) {
      const BasicInfoRecord& x = *r.basicInfo;
      write(u"block 0, basic information (56 bytes)\n");
      line(u"  scene", Name(SceneNames, x.sceneId) + u" (" + DecimalText(x.sceneId) + u")");
      line(u"  difficulty", Name(DifficultyNames, x.difficultyId) + u" (" + DecimalText(x.difficultyId) + u")");
      line(u"  selected route", DecimalText(x.selectedRoute) + (x.selectedRoute == 0 ? u" (导向蓟线)" : u""));
      line(u"  slot void, cart void, sun void, bonus void", DecimalText(x.slotVoid) + u", " + DecimalText(x.cartVoid) +
                                                                u", " + DecimalText(x.sunVoid) + u", " +
                                                                DecimalText(x.bonusVoid));
      line(u"  wave count", DecimalText(x.waveCount));
      line(u"  slot, sun, cart, passive, active bonus",
           DecimalText(x.slotBonus) + u", " + DecimalText(x.sunBonus) + u", " + DecimalText(x.cartBonus) + u", " +
               DecimalText(x.passiveBonus) + u", " + DecimalText(x.activeBonus));
      line(u"  starting sun", DecimalText(x.startingSun));
    } else if (b.id == kWaveListBlock && r.waveList) {
      write(u"block 1, wave list (" + DecimalText(static_cast<int64_t>(r.waveList->size())) + u" entries)\n");
      // A wave's line goes out a zombie at a time: one wave may hold millions.
      int wave = 1;
      bool open = false;
      for (const WaveEntry& e : *r.waveList) {
        if (e.zombieId == kEndOfWave) {
          write(open ? u"\n" : u"  wave " + DecimalText(wave) + u": -\n");
          ++wave;
          open = false;
        } else if (e.zombieId == kEndOfList) {
          if (open) write(u"\n");
          open = false;
          write(u"  end of list\n");
        } else {
          write((open ? u", " : u"  wave " + DecimalText(wave) + u": ") + Name(ZombieNames, e.zombieId) + u" row " +
                (e.row == -1 ? u"-" : DecimalText(e.row)));
          open = true;
        }
      }
      if (open) write(u"\n");
    } else if (b.id == kCardInfoBlock && r.cardInfo) {
      const CardInfoRecord& c = *r.cardInfo;
      write(u"block 2, card information (152 bytes)\n");
      line(u"  slot count", DecimalText(c.slotCount));
      line(u"  no card selection, no zombie preview",
           DecimalText(c.noCardSelection) + u", " + DecimalText(c.noZombiePreview));
      std::u16string slots;
      for (int i = 0; i < kSlotCardCount; ++i)
        slots += (i ? u", " : u"") + (c.slotCards[i] == -1 ? std::u16string(u"-") : Name(PlantNames, c.slotCards[i]));
      line(u"  slot cards", slots);
      line(u"  banned", Names(c.allowedCards, 0));
      line(u"  not owned", Names(c.ownedCards, 0));
      line(u"  forced", Names(c.forcedCards, 1));
    } else {
      write(u"block " + DecimalText(b.id) + u" (" + DecimalText(static_cast<int64_t>(b.bytes.size())) +
            u" bytes, not decoded)\n");
    }
  }
  if (level.damage)
    line(u"damage", u"byte " + DecimalText(static_cast<int64_t>(level.damage->offset)) + u": " + level.damage->message);
}

void DumpJson(const CompiledLevel& level, const ByteSink& write) {
  const LevelRecords r = DecodeRecords(level);
  bool first = true;
  const auto member = [&](std::string_view name, std::string_view value) {
    write(std::string(first ? "{\n" : ",\n") + "  \"" + std::string(name) + "\": " + std::string(value));
    first = false;
  };
  member("timeStamp", std::to_string(level.timeStamp));
  member("timeStampUtc", "\"" + UtcDate(level.timeStamp) + "\"");
  member("checksum", "{\"stored\": \"" + Hex32(level.storedChecksum) + "\", \"computed\": \"" +
                         Hex32(level.computedChecksum) +
                         "\", \"valid\": " + (level.ChecksumValid() ? "true" : "false") + "}");
  const std::pair<std::string_view, const std::u16string*> texts[] = {{"levelName", &level.levelName},
                                                                      {"version", &level.version},
                                                                      {"description", &level.description},
                                                                      {"author", &level.author}};
  for (int i = 0; i < level.textsRead; ++i) member(texts[i].first, JsonString(*texts[i].second));
  member("blocks", "[");
  bool firstBlock = true;
  for (const CompiledBlock b : level.Blocks()) {
    write((firstBlock ? "" : ", ") + std::string("{\"id\": ") + std::to_string(b.id) +
          ", \"size\": " + std::to_string(b.bytes.size()) + "}");
    firstBlock = false;
  }
  write("]");
  if (r.basicInfo) {
    const BasicInfoRecord& x = *r.basicInfo;
    std::string value = "{\"sceneId\": " + std::to_string(x.sceneId) +
                        ", \"scene\": " + JsonName(SceneNames, x.sceneId) +
                        ", \"difficultyId\": " + std::to_string(x.difficultyId) +
                        ", \"difficulty\": " + JsonName(DifficultyNames, x.difficultyId);
    const std::pair<const char*, int32_t> fields[] = {
        {"selectedRoute", x.selectedRoute}, {"slotVoid", x.slotVoid},
        {"cartVoid", x.cartVoid},           {"sunVoid", x.sunVoid},
        {"bonusVoid", x.bonusVoid},         {"waveCount", x.waveCount},
        {"slotBonus", x.slotBonus},         {"sunBonus", x.sunBonus},
        {"cartBonus", x.cartBonus},         {"passiveBonus", x.passiveBonus},
        {"activeBonus", x.activeBonus},     {"startingSun", x.startingSun}};
    for (const auto& [name, v] : fields) value += std::string(", \"") + name + "\": " + std::to_string(v);
    member("basicInformation", value + "}");
  }
  if (r.waveList) {
    member("waves", "[");
    bool firstWave = true, open = false, firstZombie = true;
    for (const WaveEntry& e : *r.waveList) {
      if (e.zombieId == kEndOfList) break;
      if (!open) {
        write(std::string(firstWave ? "" : ",") + "\n    [");
        firstWave = false;
        firstZombie = open = true;
      }
      if (e.zombieId == kEndOfWave) {
        write("]");
        open = false;
        continue;
      }
      write(std::string(firstZombie ? "" : ", ") + "{\"zombieId\": " + std::to_string(e.zombieId) +
            ", \"zombie\": " + JsonName(ZombieNames, e.zombieId) + ", \"row\": " + std::to_string(e.row) + "}");
      firstZombie = false;
    }
    if (open) write("]");
    write(firstWave ? "]" : "\n  ]");
  }
  if (r.cardInfo) {
    const CardInfoRecord& c = *r.cardInfo;
    std::string value = "{\"slotCount\": " + std::to_string(c.slotCount) +
                        ", \"noCardSelection\": " + std::to_string(c.noCardSelection) +
                        ", \"noZombiePreview\": " + std::to_string(c.noZombiePreview) + ", \"slotCards\": [";
    for (int i = 0; i < kSlotCardCount; ++i)
      value +=
          (i ? ", " : "") + (c.slotCards[i] == -1 ? std::string("null")
                                                  : "{\"id\": " + std::to_string(c.slotCards[i]) +
                                                        ", \"plant\": " + JsonName(PlantNames, c.slotCards[i]) + "}");
    member("cardInformation", value + "], \"banned\": " + Ids(c.allowedCards, 0) + ", \"notOwned\": " +
                                  Ids(c.ownedCards, 0) + ", \"forced\": " + Ids(c.forcedCards, 1) + "}");
  }
  member("damage", level.damage ? "{\"offset\": " + std::to_string(level.damage->offset) +
                                      ", \"message\": " + JsonString(level.damage->message) + "}"
                                : std::string("null"));
  write("\n}\n");
}

std::u16string DamageSummary(const CompiledLevel& level) {
  if (level.damage)
    return u"文件已损坏，读到字节 " + DecimalText(static_cast<int64_t>(level.damage->offset)) + u" 处为止：" +
           level.damage->message;
  return u"校验和不对（文件里是 " + Wide(Hex32(level.storedChecksum)) + u"，按内容应为 " +
         Wide(Hex32(level.computedChecksum)) + u"），文件已损坏";
}

std::u16string DumpText(const CompiledLevel& level) {
  std::u16string out;
  DumpText(level, [&](std::u16string_view piece) { out += piece; });
  return out;
}

std::string DumpJson(const CompiledLevel& level) {
  std::string out;
  DumpJson(level, [&](std::string_view piece) { out += piece; });
  return out;
}
