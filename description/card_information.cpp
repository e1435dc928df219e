#include "description/card_information.h"

#include <cstring>

#include "description/keys.h"
#include "description/name_tables.h"

void ParseSlotCards(std::string_view value, Int32LE (&slotCards)[kSlotCardCount]) {
  std::string_view rest = value;
  for (int j = 0;; ++j) {
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos) {
      if (j < kSlotCardCount) slotCards[j] = LookupId(PlantNames, rest);
      return;
    }
    if (j >= kSlotCardCount) return;
    slotCards[j] = LookupId(PlantNames, rest.substr(0, comma));
    rest.remove_prefix(comma + 1);
  }
}

void ApplyCardMarks(std::string_view value, uint8_t (&cards)[kCardFlagCount], uint8_t mark) {
  std::string_view rest = value;
  for (;;) {
    const size_t comma = rest.find(',');
    const int32_t id = LookupId(PlantNames, rest.substr(0, comma));
    if (id < 0) return;  // the list ends at the first name that is not a plant
    cards[id] = mark;
    if (comma == std::string_view::npos) return;
    rest.remove_prefix(comma + 1);
  }
}

void ReadCardInformation(const DescriptionFile& file, LevelDocument& document, CardInfoRecord& record) {
  const auto text = [&](std::string_view key) { return file.ReadProfileString(keys::kCardInformation, key); };
  for (Int32LE& slot : record.slotCards) slot = -1;
  record.slotCount = file.ReadProfileInt(keys::kCardInformation, keys::kSlotCount, 4);
  record.noCardSelection = MatchesWord(text(keys::kNoCardSelection), keys::kNo) ? 0 : 1;
  record.noZombiePreview = MatchesWord(text(keys::kNoZombiePreview), keys::kNo) ? 0 : 1;
  ParseSlotCards(text(keys::kSlotCards), record.slotCards);
  std::memset(record.allowedCards, 1, sizeof record.allowedCards);
  ApplyCardMarks(text(keys::kBannedCards), record.allowedCards, 0);
  std::memset(record.ownedCards, 1, sizeof record.ownedCards);
  ApplyCardMarks(text(keys::kNotOwnedCards), record.ownedCards, 0);
  std::memset(record.forcedCards, 0, sizeof record.forcedCards);
  ApplyCardMarks(text(keys::kForcedCards), record.forcedCards, 1);
  document.AddBlock(kCardInfoBlock, sizeof(CardInfoRecord), reinterpret_cast<const uint8_t*>(&record));
}
