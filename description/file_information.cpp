#include "description/file_information.h"

#include "description/keys.h"

std::u16string ReplaceLineBreakMarkers(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, keys::kLineBreakMarker.size()) == keys::kLineBreakMarker) {
      out.push_back(u'\n');
      i += keys::kLineBreakMarker.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::optional<StepFailure> ReadFileInformation(const DescriptionFile& file, FileInformation& info) {
  const auto read = [&](std::string_view key) { return file.ReadProfileText(keys::kFileInformation, key); };
  const auto fail = [](std::string_view message, std::string_view key) {
    return StepFailure{message, keys::kFileInformation, std::string(key)};
  };
  info.levelName = read(keys::kLevelName);
  if (info.levelName.empty()) return fail(messages::kNoLevelName, keys::kLevelName);
  info.author = read(keys::kAuthor);
  if (info.author.empty()) return fail(messages::kNoAuthor, keys::kAuthor);
  const std::u16string description = read(keys::kDescription);
  if (description.empty()) return fail(messages::kNoDescription, keys::kDescription);
  info.description = ReplaceLineBreakMarkers(description);
  return std::nullopt;
}
