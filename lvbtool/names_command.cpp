/*
 * Joins the listings of the wanted name kinds, one or all of them, into one text and sends it to
 * io.out in the terminal's encoding.
 */
#include "lvbtool/names_command.h"

#include "report/names.h"
#include "text/cp936.h"
#include "text/unicode.h"

int RunNames(const Invocation& call, ToolIo& io) {
  const std::vector<std::string>& operands = call.Operands();
  std::u16string text;
  for (const NameKind& kind : NameKinds()) {
    if (!operands.empty() && operands[0] != kind.word) continue;
    if (!text.empty()) text += u"\n";
    text += NamesListing(kind);
  }
  // A word matching no kind leaves the text empty.
  if (text.empty()) {
    std::u16string words;
    for (const NameKind& kind : NameKinds())
      words +=
          (words.empty() ? u"" : std::u16string(TextOf(io.language, Text::kListSeparator))) + AnsiToWide(kind.word);
    return UsageError(io, Say(io, Text::kNamesTakesOneOf, {words, ShownPath(operands[0])}));
  }
  io.out += ForPeople(io, text);
  return kExitOk;
}
