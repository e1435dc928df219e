#include "app/conversion_run.h"

#include <new>

#include "app/dialogue_texts.h"
#include "app/write_failure_texts.h"
#include "description/messages.h"
#include "description/description_stream.h"
#include "platform/file_identity.h"
#include "report/file_kind.h"
#include "text/path_quotes.h"
#include "text/visible_text.h"

namespace {

bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// An answer is a path, and no system takes one this long (Linux 4095 bytes,
// Windows 32767 characters): what goes beyond is left unread, so that an
// endless line (/dev/zero) ends the run as a path too long does.
constexpr size_t kLongestAnswer = size_t{1} << 16;

void Pause(Console& console) {
  console.Write(dialogue::kPressAnyKey);
  console.WaitForKey();
  console.Write("\n");
}

int Converse(Console& console, const Clock& clock, const std::string* descriptionPath);

// Whether more than blanks followed the unquoted answer on its line: a path with
// spaces, of which only the first word was taken.
bool PathWasCutAtABlank(Console& console, int wordEnd) {
  if (wordEnd < 0 || wordEnd == '\n' || wordEnd == '"' || !IsSpace(wordEnd)) return false;
  for (const char c : ReadLine(console))
    if (!IsSpace(static_cast<unsigned char>(c))) return true;
  return false;
}

}  // namespace

std::string ReadLine(Console& console) {
  std::string line;
  int c = -1;
  while (line.size() < kLongestAnswer && (c = console.ReadByte()) >= 0 && c != '\n')
    line.push_back(static_cast<char>(c));
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string ReadWord(Console& console, int* end) {
  int c = console.ReadByte();
  while (c >= 0 && IsSpace(c)) c = console.ReadByte();
  std::string word;
  const PathQuote* quote = nullptr;
  for (; c >= 0 && c != '\n' && (quote || !IsSpace(c)) && word.size() < kLongestAnswer; c = console.ReadByte()) {
    word.push_back(static_cast<char>(c));
    if (quote && EndsWithClosingQuote(word, *quote)) {
      word.resize(word.size() - quote->close.size());
      // The closing quote ends the word as a quote mark would.
      c = '"';
      break;
    }
    if (!quote && (quote = OpeningQuote(word))) word.clear();
  }
  if (quote && c == '\n' && !word.empty() && word.back() == '\r') word.pop_back();
  if (end) *end = c;
  return word;
}

int RunConversion(Console& console, const Clock& clock, const std::string* descriptionPath) {
  try {
    return Converse(console, clock, descriptionPath);
  } catch (const std::bad_alloc&) {
    // Whatever was held is released by now; the author still gets a word and the wait.
    console.Write(messages::kOutOfMemory);
    Pause(console);
    return 0;
  }
}

int RunDiy2lvb(Console& console, const std::vector<std::string>& args, const Clock& clock) {
  if (args.empty()) return RunConversion(console, clock);
  if (args[0] == "--version") {
    console.Write(dialogue::kVersion);
    return 0;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    console.Write(dialogue::kUsage);
    return 0;
  }
  // Several files dropped at once: the first is compiled.
  return RunConversion(console, clock, &args[0]);
}

namespace {

int Converse(Console& console, const Clock& clock, const std::string* descriptionPath) {
  ConversionRun run;
  console.Write(dialogue::kDescriptionPrompt);
  if (descriptionPath) {
    run.descriptionPath = *descriptionPath;
    // Not typed but given: a name's control bytes would reach the terminal as commands.
    console.WriteTyped(VisibleBytes(run.descriptionPath));
    console.Write("\n");
  } else {
    run.descriptionPath = ReadLine(console);
  }

  std::optional<LocatedFailure> failure;
  {
    // Read once, in chunks: what the steps need of it outlives the reading.
    DescriptionStream file;
    StreamTypedDescriptionPath(run.descriptionPath, file);
    failure = ReadDescriptionStream(file, run);
  }
  if (failure) {
    console.Write(failure->failure.message);
    Pause(console);
    return 0;
  }

  console.Write(dialogue::kOutputPrompt);
  int wordEnd = -1;
  run.outputPath = ReadWord(console, &wordEnd);
  // Dragging the description in again at the second prompt must not replace it.
  if (SameFile(run.descriptionPath, run.outputPath)) {
    console.Write(dialogue::kOutputIsTheDescription);
    Pause(console);
    return 0;
  }
  // Answers piped in from a file are an input of this run too.
  if (const auto answers = IdentityOfStream(StandardStream::kInput);
      answers && IdentityOfFile(run.outputPath) == answers) {
    console.Write(dialogue::kOutputIsTheAnswers);
    Pause(console);
    return 0;
  }
  // An old level there is replaced; another description (dragged in by mistake) never is.
  if (HoldsADescription(run.outputPath)) {
    console.Write(dialogue::kOutputIsADescription);
    Pause(console);
    return 0;
  }
  if (auto compileFailure = Compile(*run.document, run.outputPath, clock)) {
    if (compileFailure->kind == CompileFailure::Kind::kTooLarge) {
      console.Write(messages::kLevelTooLarge);
    } else {
      console.Write(dialogue::kCannotWrite);
      console.WriteTyped(run.outputPath);
      console.Write(dialogue::kCannotWriteBecause);
      console.Write(reasons::Of(compileFailure->write->kind));
      if (!compileFailure->write->systemError.empty()) console.Write(" (" + compileFailure->write->systemError + ")");
      console.Write("\n");
      if (PathWasCutAtABlank(console, wordEnd)) console.Write(dialogue::kQuoteAPathWithSpaces);
    }
    Pause(console);
  }
  return 0;
}

}  // namespace
