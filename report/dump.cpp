/*
 * Renders a decoded level in two forms, localized lines for people and one JSON object for
 * programs, handing each finished piece to a sink. Both dumps call DecodeRecords first, then give
 * the time stamp, the checksum and as many texts as were read. After that they differ: the text
 * form walks the blocks in file order and prints a record where its block stands, while the JSON
 * form lists block ids and sizes first and adds the records as members of their own. Damage comes
 * last in both. The overloads that return a string run the sink versions and append the pieces.
 */
#include "report/dump.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "text/cp936.h"
#include "report/json.h"
#include "report/level_records.h"
#include "report/texts.h"
#include "description/file_information.h"
#include "description/name_tables.h"
#include "text/unicode.h"
#include "text/visible_text.h"

namespace {

// An id the table has no name for gets the localized unknown text, so a line never shows a blank
// name; callers that need the number add it themselves.
std::u16string Name(const NameTable& table, int32_t id, Language language) {
  const std::string_view name = CanonicalName(table, id);
  return name.empty() ? std::u16string(TextOf(language, Text::kUnknownName)) : AnsiToWide(name);
}

// Widens char by char without decoding, so it is right for ASCII only; here it takes the output of
// UtcDate and Hex32. Table names go through AnsiToWide instead.
std::u16string Wide(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }
std::string Hex32(uint32_t v) {
  // Two characters of prefix, eight digits and the terminator make exactly 11.
  char b[11];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

// Returns a complete JSON value, either a bare null or an already quoted string, so callers must
// not put quotes around it.
std::string JsonName(const NameTable& table, int32_t id) {
  const std::string_view name = CanonicalName(table, id);
  return name.empty() ? "null" : JsonString(AnsiToWide(name));
}

// Lists the ids whose flag byte equals mark exactly: with mark 0 a byte of 2 is left out, and with
// mark 1 it is left out too.
std::string Ids(const uint8_t (&cards)[kCardFlagCount], uint8_t mark) {
  std::string out = "[";
  for (int id = 0; id < kCardFlagCount; ++id) {
    if (cards[id] != mark) continue;
    // The opening bracket is already in out, so a size above 1 means an element came before.
    if (out.size() > 1) out += ", ";
    out += "{\"id\": " + std::to_string(id) + ", \"plant\": " + JsonName(PlantNames, id) + "}";
  }
  return out + "]";
}

// Picks cards by the same exact match as Ids, but gives the localized word for none when nothing
// matches, so the label is not left without a value.
std::u16string Names(const uint8_t (&cards)[kCardFlagCount], uint8_t mark, Language language) {
  std::u16string out;
  for (int id = 0; id < kCardFlagCount; ++id) {
    if (cards[id] != mark) continue;
    if (!out.empty()) out += TextOf(language, Text::kListSeparator);
    out += Say(language, Text::kWithId, {Name(PlantNames, id, language), DecimalText(id)});
  }
  return out.empty() ? std::u16string(TextOf(language, Text::kNone)) : out;
}

}  // namespace

// Works in whole days and a remainder. For 1706402496 that is 19750 days and 2496 seconds, which
// ends as 2024-01-28T00:41:36Z. The unsigned 32-bit input keeps the day count non-negative, so
// plain truncating division is enough.
std::string UtcDate(uint32_t seconds) {
  // Days to a civil date (proleptic Gregorian), as in H. Hinnant's algorithm.
  const int64_t days = seconds / 86400, rest = seconds % 86400;
  // Counting from 1 March of year 0 puts the leap day at the end of a year. 146097 is the number
  // of days in 400 years: 19750 gives z = 739218, era 5 and day 8733 within the era.
  const int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
  // Takes out the leap days before dividing by 365: (8733 - 5) / 365 is year 23 of the era.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // doy counts from 1 March and mp is the month with March as 0: day 333 gives mp 10, which is
  // January.
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  // January and February belong to the next civil year, hence the added 1: mp 10 becomes month 1,
  // the day is 333 - 306 + 1 = 28, and the year is 23 + 2000 + 1 = 2024.
  const int64_t d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9, y = yoe + era * 400 + (m <= 2);
  char b[32];
  std::snprintf(b, sizeof b, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return b;
}

void DumpText(const CompiledLevel& level, const TextSink& write, Language language) {
  const LevelRecords r = DecodeRecords(level);
  const auto say = [&](Text id, std::initializer_list<std::u16string_view> args = {}) {
    return Say(language, id, args);
  };
  const std::u16string_view separator = TextOf(language, Text::kListSeparator), none = TextOf(language, Text::kNone);
  const auto line = [&](std::u16string_view indent, Text label, std::u16string_view value) {
    write(std::u16string(indent) + say(Text::kLabelled, {TextOf(language, label), value}) + u"\n");
  };
  const auto numbers = [&](std::initializer_list<int32_t> values) {
    std::u16string out;
    for (const int32_t v : values) out += (out.empty() ? u"" : std::u16string(separator)) + DecimalText(v);
    return out;
  };
  const auto named = [&](const NameTable& table, int32_t id) {
    return say(Text::kWithId, {Name(table, id, language), DecimalText(id)});
  };
  line(u"", Text::kTimeStamp, say(Text::kWithId, {DecimalText(level.timeStamp), Wide(UtcDate(level.timeStamp))}));
  line(u"", Text::kChecksum,
       level.ChecksumValid()
           ? say(Text::kChecksumValid, {Wide(Hex32(level.storedChecksum))})
           : say(Text::kChecksumInvalid, {Wide(Hex32(level.storedChecksum)), Wide(Hex32(level.computedChecksum))}));
  // Must stay a named local, because the table below keeps a pointer to it until the texts are
  // written.
  const std::u16string description = WithLineBreakMarkers(level.description);
  const std::pair<Text, const std::u16string*> texts[] = {{Text::kLevelName, &level.levelName},
                                                          {Text::kVersionLabel, &level.version},
                                                          {Text::kDescription, &description},
                                                          {Text::kAuthor, &level.author}};
  // textsRead counts from the front, so the table has to keep the order in which the texts are
  // read. After a cut inside the description it is 2, and only the name and version appear.
  for (int i = 0; i < level.textsRead; ++i) line(u"", texts[i].first, VisibleText(*texts[i].second));
  for (const CompiledBlock b : level.Blocks()) {
    // Both conditions matter: a block with a known id but no decoded record falls through to the
    // last branch and is shown by id and size.
    if (b.id == kBasicInfoBlock && r.basicInfo) {
      const BasicInfoRecord& x = *r.basicInfo;
      write(say(Text::kBasicBlock) + u"\n");
      line(u"  ", Text::kScene, named(SceneNames, x.sceneId));
      line(u"  ", Text::kDifficulty, named(DifficultyNames, x.difficultyId));
      line(u"  ", Text::kRoute,
           x.selectedRoute == 0 ? say(Text::kWithId, {DecimalText(x.selectedRoute), u"导向蓟线"})
                                : DecimalText(x.selectedRoute));
      line(u"  ", Text::kVoids, numbers({x.slotVoid, x.cartVoid, x.sunVoid, x.bonusVoid}));
      line(u"  ", Text::kWaveCount, DecimalText(x.waveCount));
      line(u"  ", Text::kBonuses, numbers({x.slotBonus, x.sunBonus, x.cartBonus, x.passiveBonus, x.activeBonus}));
      line(u"  ", Text::kStartingSun, DecimalText(x.startingSun));
    } else if (b.id == kWaveListBlock && r.waveList) {
      write(say(Text::kWaveBlock, {DecimalText(static_cast<int64_t>(r.waveList->size()))}) + u"\n");
      // Labelled text with an empty value gives just the start of the line, to which the zombies
      // are then appended.
      const auto waveStart = [&](int wave) {
        return u"  " + say(Text::kLabelled, {say(Text::kWave, {DecimalText(wave)}), u""});
      };
      // A zombie's text differs from another of its kind only in the row: made once per
      // known id, not once per zombie of a million.
      struct ZombieText {
        std::u16string beforeRow, afterRow;
      };
      // Formats the row text with \x01 in place of the row and splits it there, so the row can
      // stand wherever the language puts it. This needs a text that uses the row argument and a
      // name without \x01.
      const auto make = [&](int32_t id) {
        const std::u16string text = say(Text::kZombieRow, {Name(ZombieNames, id, language), u"\x01"});
        const size_t at = text.find(u'\x01');
        return ZombieText{text.substr(0, at), text.substr(at + 1)};
      };
      // Filled on first use for ids 0 to 63. Ids come from the file, so a fixed size keeps an odd
      // one from growing the table or indexing outside it.
      std::vector<std::optional<ZombieText>> known(64);
      ZombieText other;
      const auto zombieText = [&](int32_t id) -> const ZombieText& {
        // Other ids share one slot that is rebuilt on each call, so the returned reference holds
        // only until the next call.
        if (id < 0 || static_cast<size_t>(id) >= known.size()) return other = make(id);
        auto& text = known[static_cast<size_t>(id)];
        if (!text) text = make(id);
        return *text;
      };
      // A wave's line goes out a zombie at a time: one wave may hold millions.
      int wave = 1;
      // True while the current wave's line has been started but not ended; it decides between a
      // separator and a new line start.
      bool open = false;
      for (const WaveEntry& e : *r.waveList) {
        if (e.zombieId == kEndOfWave) {
          // With zombies A and B, an end mark and a second end mark, the first wave's line is A, B
          // and the second's is the word for none.
          write(open ? u"\n" : waveStart(wave) + std::u16string(none) + u"\n");
          ++wave;
          open = false;
        } else if (e.zombieId == kEndOfList) {
          // A list may end inside a wave, so the started line is closed before the end notice. The
          // loop goes on, and entries after the mark are still shown.
          if (open) write(u"\n");
          open = false;
          write(u"  " + say(Text::kListEnd) + u"\n");
        } else {
          const ZombieText& z = zombieText(e.zombieId);
          write((open ? std::u16string(separator) : waveStart(wave)) + z.beforeRow + DecimalText(e.row) + z.afterRow);
          open = true;
        }
      }
      // Covers a list that stops without any end mark, so that the next block starts on its own
      // line.
      if (open) write(u"\n");
    } else if (b.id == kCardInfoBlock && r.cardInfo) {
      const CardInfoRecord& c = *r.cardInfo;
      write(say(Text::kCardBlock) + u"\n");
      line(u"  ", Text::kSlotCount, DecimalText(c.slotCount));
      line(u"  ", Text::kCardSwitches, numbers({c.noCardSelection, c.noZombiePreview}));
      std::u16string slots;
      // A slot holding -1 is empty but still takes its place in the list, so positions stay
      // readable.
      for (int i = 0; i < kSlotCardCount; ++i)
        slots += (i ? std::u16string(separator) : u"") +
                 (c.slotCards[i] == -1 ? std::u16string(none) : Name(PlantNames, c.slotCards[i], language));
      line(u"  ", Text::kSlotCards, slots);
      // The first two arrays flag what is allowed or owned, so the cards listed are those marked
      // 0; the forced array is read the other way, by 1.
      line(u"  ", Text::kBannedCards, Names(c.allowedCards, 0, language));
      line(u"  ", Text::kNotOwnedCards, Names(c.ownedCards, 0, language));
      line(u"  ", Text::kForcedCards, Names(c.forcedCards, 1, language));
    } else {
      write(say(Text::kOtherBlock, {DecimalText(b.id), DecimalText(static_cast<int64_t>(b.bytes.size()))}) + u"\n");
    }
  }
  if (level.damage)
    line(u"", Text::kDamage,
         say(Text::kDamageAt, {DecimalText(static_cast<int64_t>(level.damage->offset)), level.damage->message}));
}

void DumpJson(const CompiledLevel& level, const ByteSink& write) {
  const LevelRecords r = DecodeRecords(level);
  bool first = true;
  // The value is written as it is and must already be valid JSON. The comma goes before a member,
  // not after it, so optional members can be skipped without leaving a stray one.
  const auto member = [&](std::string_view name, std::string_view value) {
    write(std::string(first ? "{\n" : ",\n") + "  \"" + std::string(name) + "\": " + std::string(value));
    first = false;
  };
  member("timeStamp", std::to_string(level.timeStamp));
  member("timeStampUtc", "\"" + UtcDate(level.timeStamp) + "\"");
  member("checksum", "{\"stored\": \"" + Hex32(level.storedChecksum) + "\", \"computed\": \"" +
                         Hex32(level.computedChecksum) +
                         "\", \"valid\": " + (level.ChecksumValid() ? "true" : "false") + "}");
  // The description goes in as it was read, without the line break markers of the text form;
  // JsonString does the escaping.
  const std::pair<std::string_view, const std::u16string*> texts[] = {{"levelName", &level.levelName},
                                                                      {"version", &level.version},
                                                                      {"description", &level.description},
                                                                      {"author", &level.author}};
  for (int i = 0; i < level.textsRead; ++i) member(texts[i].first, JsonString(*texts[i].second));
  // Only opens the array: the elements go straight to the sink, and the bracket must be closed
  // before member is called again. The waves below are written the same way.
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
      // Unlike the text form, this stops at the list's end mark and leaves out whatever follows.
      if (e.zombieId == kEndOfList) break;
      // An end mark also opens a wave if none is open, so an empty wave becomes [] and keeps its
      // index. One zombie followed by two end marks gives two arrays, the second empty.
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
    // A last wave without its end mark still needs its bracket.
    if (open) write("]");
    // With no waves the array closes on the same line, as [].
    write(firstWave ? "]" : "\n  ]");
  }
  if (r.cardInfo) {
    const CardInfoRecord& c = *r.cardInfo;
    std::string value = "{\"slotCount\": " + std::to_string(c.slotCount) +
                        ", \"noCardSelection\": " + std::to_string(c.noCardSelection) +
                        ", \"noZombiePreview\": " + std::to_string(c.noZombiePreview) + ", \"slotCards\": [";
    // An empty slot becomes null instead of being dropped, so an element's index is its slot
    // number.
    for (int i = 0; i < kSlotCardCount; ++i)
      value +=
          (i ? ", " : "") + (c.slotCards[i] == -1 ? std::string("null")
                                                  : "{\"id\": " + std::to_string(c.slotCards[i]) +
                                                        ", \"plant\": " + JsonName(PlantNames, c.slotCards[i]) + "}");
    member("cardInformation", value + "], \"banned\": " + Ids(c.allowedCards, 0) + ", \"notOwned\": " +
                                  Ids(c.ownedCards, 0) + ", \"forced\": " + Ids(c.forcedCards, 1) + "}");
  }
  // Present even when null, which says only that reading met no damage; a wrong checksum shows in
  // the valid field above.
  member("damage", level.damage ? "{\"offset\": " + std::to_string(level.damage->offset) +
                                      ", \"message\": " + JsonString(level.damage->message) + "}"
                                : std::string("null"));
  write("\n}\n");
}

// Call it only for a level that is damaged or whose checksum fails, since without damage it
// reports the checksum as wrong without testing it. Damage goes first when both apply.
std::u16string DamageSummary(const CompiledLevel& level, Language language) {
  if (level.damage)
    return Say(language, Text::kDamaged,
               {DecimalText(static_cast<int64_t>(level.damage->offset)), level.damage->message});
  return Say(language, Text::kChecksumWrong, {Wide(Hex32(level.storedChecksum)), Wide(Hex32(level.computedChecksum))});
}

std::u16string DumpText(const CompiledLevel& level, Language language) {
  std::u16string out;
  // The lambda selects the sink overload, so this is not a call to itself.
  DumpText(
      level, [&](std::u16string_view piece) { out += piece; }, language);
  return out;
}

std::string DumpJson(const CompiledLevel& level) {
  std::string out;
  DumpJson(level, [&](std::string_view piece) { out += piece; });
  return out;
}
