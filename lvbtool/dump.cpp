/*
 * Shows a compiled level as labelled lines for people (DumpText) or as one JSON object (DumpJson).
 * Both decode the blocks into records first and then print whatever was decoded, without refusing
 * odd values. An id without a name becomes "?" in the text and null beside its number in the JSON.
 * A block that was not decoded still appears with its id and size. The two walk the same wave list
 * but treat its end markers differently, so a change to one does not carry over to the other.
 */
#include "lvbtool/dump.h"

#include <cstdio>

#include "text/cp936.h"
#include "lvbtool/json.h"
#include "lvbtool/level_records.h"
#include "description/name_tables.h"
#include "text/unicode.h"

namespace {

// The "?" hides the number, so callers that want it shown append the id themselves.
std::u16string Name(const NameTable& table, int32_t id) {
  const std::string_view name = CanonicalName(table, id);
  return name.empty() ? u"?" : AnsiToWide(name);
}

// Widens byte by byte, which is right for ASCII only; it serves dates and hex numbers here. Plant
// and other names are GBK and go through AnsiToWide instead.
std::u16string Wide(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }
std::string Hex32(uint32_t v) {
  // Room for "0x", eight digits and the terminating null.
  char b[11];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

// Returns a complete JSON value, either a quoted string or a bare null, so callers must not add
// quotes.
std::string JsonName(const NameTable& table, int32_t id) {
  const std::string_view name = CanonicalName(table, id);
  return name.empty() ? "null" : JsonString(AnsiToWide(name));
}

// Lists the ids whose flag equals `mark` exactly. Callers pass 0 for the allowed and owned arrays
// and 1 for the forced one, so a flag of 2 appears in none of the lists.
std::string Ids(const uint8_t (&cards)[kCardFlagCount], uint8_t mark) {
  std::string out = "[";
  for (int id = 0; id < kCardFlagCount; ++id) {
    if (cards[id] != mark) continue;
    // The opening bracket is already one character, so a greater size means an entry came before.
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

// The unsigned argument runs from 1970-01-01T00:00:00Z to 2106-02-07T06:28:15Z, so the year always
// has four digits and the day count is never negative.
std::string UtcDate(uint32_t seconds) {
  // Days to a civil date (proleptic Gregorian), as in H. Hinnant's algorithm.
  const int64_t days = seconds / 86400, rest = seconds % 86400;
  // Days are counted from 0000-03-01, which puts the leap day at the end of a year. An era is 400
  // years, or 146097 days. For 0 seconds z is 719468, era 4 and doe 135080.
  const int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
  // The corrections take leap days out before dividing by 365. In the example, (135080 - 92 + 3 -
  // 0) / 365 gives year 369 of the era.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // Months count from March as 0, and five of them in a row from there have 153 days. Day 306 of
  // the year gives mp 10, which is January.
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  // January and February belong to the March-based year before, so they add one: 369 + 1600 + 1 is
  // 1970, with m and d both 1.
  const int64_t d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9, y = yoe + era * 400 + (m <= 2);
  char b[32];
  std::snprintf(b, sizeof b, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return b;
}

std::u16string DumpText(const CompiledLevel& level) {
  const LevelRecords r = DecodeRecords(level);
  std::u16string out;
  const auto line = [&](std::u16string_view label, std::u16string_view value) {
    out += std::u16string(label) + u": " + std::u16string(value) + u"\n";
  };
  line(u"time stamp", DecimalText(level.timeStamp) + u" (" + Wide(UtcDate(level.timeStamp)) + u")");
  line(u"checksum", Wide(Hex32(level.storedChecksum)) +
                        (level.ChecksumValid() ? u" (valid)" : u" (INVALID, expected " + Wide(Hex32(level.computedChecksum)) + u")"));
  line(u"level name", level.levelName);
  line(u"version", level.version);
  std::u16string description = level.description;
  // Stepping by 5 moves past the marker just put in, so the search goes on with the text behind
  // it.
  for (size_t p = 0; (p = description.find(u'\n', p)) != std::u16string::npos; p += 5) description.replace(p, 1, u"<br/>");
  line(u"description", description);
  line(u"author", level.author);
  // Blocks are shown in stored order. One with a known id but no decoded record falls through to
  // the last branch and is shown by size.
  for (const CompiledBlock& b : level.blocks) {
    if (b.id == kBasicInfoBlock && r.basicInfo) {
      const BasicInfoRecord& x = *r.basicInfo;
      out += u"block 0, basic information (56 bytes)\n";
      line(u"  scene", Name(SceneNames, x.sceneId) + u" (" + DecimalText(x.sceneId) + u")");
      line(u"  difficulty", Name(DifficultyNames, x.difficultyId) + u" (" + DecimalText(x.difficultyId) + u")");
      line(u"  selected route", DecimalText(x.selectedRoute) + (x.selectedRoute == 0 ? u" (导向蓟线)" : u""));
      line(u"  slot void, cart void, sun void, bonus void",
           DecimalText(x.slotVoid) + u", " + DecimalText(x.cartVoid) + u", " + DecimalText(x.sunVoid) + u", " + DecimalText(x.bonusVoid));
      line(u"  wave count", DecimalText(x.waveCount));
      line(u"  slot, sun, cart, passive, active bonus",
           DecimalText(x.slotBonus) + u", " + DecimalText(x.sunBonus) + u", " + DecimalText(x.cartBonus) + u", " +
               DecimalText(x.passiveBonus) + u", " + DecimalText(x.activeBonus));
      line(u"  starting sun", DecimalText(x.startingSun));
    } else if (b.id == kWaveListBlock && r.waveList) {
      // The count takes in the end markers: two waves of one zombie each and an end of list make 5
      // entries.
      out += u"block 1, wave list (" + DecimalText(static_cast<int64_t>(r.waveList->size())) + u" entries)\n";
      int wave = 1;
      std::u16string zombies;
      for (const WaveEntry& e : *r.waveList) {
        // A wave's line is written when its end marker comes, and an empty wave shows "-".
        // Clearing afterwards keeps its zombies out of the next wave.
        if (e.zombieId == kEndOfWave) {
          line(u"  wave " + DecimalText(wave++), zombies.empty() ? u"-" : zombies);
          zombies.clear();
        } else if (e.zombieId == kEndOfList) {
          // The loop goes on past this marker, so entries stored after it are still looked at;
          // DumpJson stops there.
          out += u"  end of list\n";
        } else {
          if (!zombies.empty()) zombies += u", ";
          zombies += Name(ZombieNames, e.zombieId) + u" row " + (e.row == -1 ? u"-" : DecimalText(e.row));
        }
      }
    } else if (b.id == kCardInfoBlock && r.cardInfo) {
      const CardInfoRecord& c = *r.cardInfo;
      out += u"block 2, card information (152 bytes)\n";
      line(u"  slot count", DecimalText(c.slotCount));
      line(u"  no card selection, no zombie preview", DecimalText(c.noCardSelection) + u", " + DecimalText(c.noZombiePreview));
      std::u16string slots;
      // Every slot is shown, trailing empty ones too: "-" is an empty slot, "?" a card without a
      // name.
      for (int i = 0; i < kSlotCardCount; ++i)
        slots += (i ? u", " : u"") + (c.slotCards[i] == -1 ? std::u16string(u"-") : Name(PlantNames, c.slotCards[i]));
      line(u"  slot cards", slots);
      line(u"  banned", Names(c.allowedCards, 0));
      line(u"  not owned", Names(c.ownedCards, 0));
      line(u"  forced", Names(c.forcedCards, 1));
    } else {
      out += u"block " + DecimalText(b.id) + u" (" + DecimalText(static_cast<int64_t>(b.bytes.size())) + u" bytes, not decoded)\n";
    }
  }
  return out;
}

// Each member ends with a comma and a line break, so the three optional record members can be
// present or absent in any mix. The last comma is removed at the end.
std::string DumpJson(const CompiledLevel& level) {
  const LevelRecords r = DecodeRecords(level);
  std::string out = "{\n";
  out += "  \"timeStamp\": " + std::to_string(level.timeStamp) + ",\n";
  out += "  \"timeStampUtc\": \"" + UtcDate(level.timeStamp) + "\",\n";
  out += "  \"checksum\": {\"stored\": \"" + Hex32(level.storedChecksum) + "\", \"computed\": \"" +
         Hex32(level.computedChecksum) + "\", \"valid\": " + (level.ChecksumValid() ? "true" : "false") + "},\n";
  out += "  \"levelName\": " + JsonString(level.levelName) + ",\n";
  out += "  \"version\": " + JsonString(level.version) + ",\n";
  // The text goes in with its line feeds, not with the <br/> markers DumpText shows.
  out += "  \"description\": " + JsonString(level.description) + ",\n";
  out += "  \"author\": " + JsonString(level.author) + ",\n";
  out += "  \"blocks\": [";
  for (size_t i = 0; i < level.blocks.size(); ++i)
    out += (i ? ", " : "") + std::string("{\"id\": ") + std::to_string(level.blocks[i].id) +
           ", \"size\": " + std::to_string(level.blocks[i].bytes.size()) + "}";
  out += "],\n";
  if (r.basicInfo) {
    const BasicInfoRecord& x = *r.basicInfo;
    out += "  \"basicInformation\": {\"sceneId\": " + std::to_string(x.sceneId) + ", \"scene\": " + JsonName(SceneNames, x.sceneId) +
           ", \"difficultyId\": " + std::to_string(x.difficultyId) + ", \"difficulty\": " + JsonName(DifficultyNames, x.difficultyId);
    const std::pair<const char*, int32_t> fields[] = {
        {"selectedRoute", x.selectedRoute}, {"slotVoid", x.slotVoid},       {"cartVoid", x.cartVoid},
        {"sunVoid", x.sunVoid},             {"bonusVoid", x.bonusVoid},     {"waveCount", x.waveCount},
        {"slotBonus", x.slotBonus},         {"sunBonus", x.sunBonus},       {"cartBonus", x.cartBonus},
        {"passiveBonus", x.passiveBonus},   {"activeBonus", x.activeBonus}, {"startingSun", x.startingSun}};
    for (const auto& [name, value] : fields) out += std::string(", \"") + name + "\": " + std::to_string(value);
    out += "},\n";
  }
  if (r.waveList) {
    out += "  \"waves\": [";
    // `open` tells whether a wave's bracket still awaits its partner, and `firstWave` whether a
    // comma is due. Opening only when an entry arrives lets an end marker on its own produce []:
    // zombie, end, end gives a wave of one and then an empty wave.
    bool firstWave = true, open = false;
    for (const WaveEntry& e : *r.waveList) {
      // Leaving before the bracket is opened keeps the end of the list from adding an empty wave.
      if (e.zombieId == kEndOfList) break;
      if (!open) {
        out += std::string(firstWave ? "" : ",") + "\n    [";
        firstWave = false;
        open = true;
      }
      if (e.zombieId == kEndOfWave) {
        out += "]";
        open = false;
        continue;
      }
      // The last character is "[" only right after a wave was opened; after a zombie it is "}".
      if (out.back() != '[') out += ", ";
      out += "{\"zombieId\": " + std::to_string(e.zombieId) + ", \"zombie\": " + JsonName(ZombieNames, e.zombieId) +
             ", \"row\": " + std::to_string(e.row) + "}";
    }
    // A list that stops in the middle of a wave still needs its bracket for the JSON to be well
    // formed.
    if (open) out += "]";
    out += firstWave ? "],\n" : "\n  ],\n";
  }
  if (r.cardInfo) {
    const CardInfoRecord& c = *r.cardInfo;
    out += "  \"cardInformation\": {\"slotCount\": " + std::to_string(c.slotCount) +
           ", \"noCardSelection\": " + std::to_string(c.noCardSelection) +
           ", \"noZombiePreview\": " + std::to_string(c.noZombiePreview) + ", \"slotCards\": [";
    // Empty slots become null instead of being skipped, so the array index stays the slot index.
    for (int i = 0; i < kSlotCardCount; ++i)
      out += (i ? ", " : "") + (c.slotCards[i] == -1 ? std::string("null")
                                                    : "{\"id\": " + std::to_string(c.slotCards[i]) +
                                                          ", \"plant\": " + JsonName(PlantNames, c.slotCards[i]) + "}");
    out += "], \"banned\": " + Ids(c.allowedCards, 0) + ", \"notOwned\": " + Ids(c.ownedCards, 0) +
           ", \"forced\": " + Ids(c.forcedCards, 1) + "},\n";
  }
  // The text ends in a comma and a line break here, so the comma is at size - 2 and the break
  // stays. Members written unconditionally above guarantee that there is one.
  out.erase(out.size() - 2, 1);  // the comma after the last member
  return out + "}\n";
}
