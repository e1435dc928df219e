#include "lvbtool/dropped_file.h"

#include <algorithm>

#include "compiled/level_reader.h"
#include "description/file_information.h"
#include "description/read_description.h"
#include "lvbtool/file_commands.h"
#include "platform/read_file.h"
#include "report/file_kind.h"
#include "report/misread_encoding.h"
#include "report/summary.h"
#include "text/visible_text.h"

namespace {

bool EndsWithNoCase(std::string_view word, std::string_view end) {
  if (word.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    char c = word[word.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

int ShowDroppedFile(const std::string& path, ToolIo& io) {
  Invocation call;
  call.operands = {path};
  // What is shown goes to standard output: never appended to the file shown.
  if (RefusesToReplaceAnInput(io, call.operands, path, std::string(kStandardStream))) return kExitFault;
  const auto bytes = ReadInput(io, path);
  if (!bytes) return kExitFault;
  if (ReadAsCompiledLevel(bytes->View(), path)) return RunDump(call, io);
  // An image or a document dropped by mistake: lint would read it as a
  // description without a single section and list every text as missing.
  // A description saved in an encoding the compiler misreads is lint's to explain.
  if (KindOfFile(bytes->View()) == FileKind::kNeither &&
      !MisreadEncoding(bytes->View(), DescriptionFile::FromBytes(bytes->View())))
    return FileFault(io, path, std::nullopt, Say(io.language, Text::kNotALevelAtAll));
  const int status = RunLint(call, io);
  // A description that does not compile has had its message from lint.
  DescribedLevel level;
  if (ReadDescription(DescriptionFile::FromBytes(bytes->View()), level)) return status;
  const auto compiled = CompiledFile(*level.document, io.clock);
  if (!compiled) return status;
  const auto read = ReadCompiledLevel(*compiled);
  if (const auto* intact = std::get_if<CompiledLevel>(&read)) {
    std::u16string text = u"\n";
    for (const SummaryLine& line : SummarizeLevel(*intact, io.language, SummaryOf::kLevelOnly))
      text += Say(io, Text::kLabelled, {line.label, VisibleText(WithLineBreakMarkers(line.value))}) + u"\n";
    io.out += ForPeople(io, text);
  }
  return status;
}

}  // namespace

bool IsGivenAsAFile(const std::string& word) {
  if (word == kStandardStream) return false;
  if (word.find('/') != std::string::npos || word.find('\\') != std::string::npos) return true;
  if (EndsWithNoCase(word, ".ini") || EndsWithNoCase(word, ".lvb")) return true;
  const ReadResult read = ReadRegularFile(word, 1);  // only whether it is there
  const auto* failure = std::get_if<ReadFailure>(&read);
  return !failure || *failure != ReadFailure::kNotFound;
}

int ShowDroppedFiles(const std::vector<std::string>& paths, ToolIo& io) {
  int status = kExitOk;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) io.out += "\n";
    status = std::max(status, ShowDroppedFile(paths[i], io));
  }
  return status;
}
