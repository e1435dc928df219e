/*
 * Fills the text fields of a FileInformation rule by rule, and converts line breaks between their
 * marker in the file and '\n' in memory.
 */
#include "description/file_information.h"

#include "description/format_rules.h"
#include "description/key_reader.h"
#include "text/cp936.h"

std::u16string ReplaceLineBreakMarkers(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // Near the end substr yields fewer units than the marker has, so a cut-off marker stays as
    // text.
    if (text.substr(i, keys::kLineBreakMarker.size()) == keys::kLineBreakMarker) {
      out.push_back(u'\n');
      i += keys::kLineBreakMarker.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

// A marker already in the text is copied unchanged, so it would read back as a line break.
std::u16string WithLineBreakMarkers(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t u : text) {
    if (u == u'\n')
      out += keys::kLineBreakMarker;
    else
      out.push_back(u);
  }
  return out;
}

std::optional<StepFailure> ReadFileInformation(const DescriptionFile& file, FileInformation& info,
                                               ReadRecorder* recorder) {
  for (const KeyRule& rule : RulesFilling(kDocumentTexts)) {
    std::u16string text = file.ReadProfileText(rule.section, rule.key);
    std::string value;  // GBK, for a recorder only
    if (recorder) {
      value = WideToAnsi(text);
      recorder->Read(KeyRead{rule, rule.key, value});
    }
    // Fields of earlier rules are already set when this returns a failure.
    if (text.empty())
      if (auto failure = FaultAt(KeyRead{rule, rule.key, value}, recorder)) return failure;
    // The recorder got the text with its markers still in.
    info.*rule.field.text = rule.lineBreaks ? ReplaceLineBreakMarkers(text) : std::move(text);
  }
  return std::nullopt;
}
