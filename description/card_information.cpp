/*
 * Fills the card record by the rules for block 2: a single setting is stored at once, while a list
 * field is first set to its default and then overwritten item by item. The list callbacks return
 * whether to go on, and with a recorder they run to the end so that ignored items are reported
 * too.
 */
#include "description/card_information.h"

#include <cstring>
#include <string>

#include "description/format_rules.h"
#include "description/key_reader.h"

void ParseSlotCards(const KeyRead& list, Int32LE (&slotCards)[kSlotCardCount], ReadRecorder* recorder) {
  ForEachListItem(list.value, [&](int32_t index, std::string_view item) {
    const bool used = index < kSlotCardCount;
    const int32_t id = LookupId(*list.rule.names, item);
    if (used) slotCards[index] = id;
    if (recorder) recorder->ListItem(list, index, item, id, used);
    return used || recorder;  // past the slots only a recorder wants the items
  });
}

void ApplyCardMarks(const KeyRead& list, uint8_t (&cards)[kCardFlagCount], ReadRecorder* recorder) {
  bool ended = false;
  ForEachListItem(list.value, [&](int32_t index, std::string_view item) {
    const int32_t id = LookupId(*list.rule.names, item);
    // The flag stays set, so a later known name does not resume marking, and since it is tested
    // before the store a negative id never becomes an index.
    ended = ended || id < 0;  // the list ends at the first name that is not a plant
    if (!ended) cards[id] = list.rule.mark;
    if (recorder) recorder->ListItem(list, index, item, id, !ended);
    return !ended || recorder;
  });
}

void ReadCardInformation(const DescriptionFile& file, LevelDocument& document, CardInfoRecord& record,
                         ReadRecorder* recorder) {
  for (const KeyRule& rule : RulesFilling(kCardInfoBlock)) {
    const RecordField& field = rule.field;
    if (field.card) {
      int32_t value = 0;
      ReadSetting(file, rule, recorder, value);  // no setting of this section can fail
      record.*field.card = value;
      continue;
    }
    const std::string value = file.ReadProfileString(rule.section, rule.key);
    const KeyRead list{rule, rule.key, value};
    if (recorder) recorder->Read(list);
    if (field.slots) {
      // Slots are 32-bit values and are assigned one by one; the marks below are single bytes, so
      // memset can fill them.
      for (Int32LE& slot : record.*field.slots) slot = rule.absent;
      ParseSlotCards(list, record.*field.slots, recorder);
    } else {
      std::memset(record.*field.marks, rule.absent, sizeof(record.*field.marks));
      ApplyCardMarks(list, record.*field.marks, recorder);
    }
  }
  document.AddBlock(kCardInfoBlock, sizeof(CardInfoRecord), reinterpret_cast<const uint8_t*>(&record));
}
