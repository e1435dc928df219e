#include "lvbtool/dropped_file.h"

#include "compiled/level_reader.h"
#include "description/file_information.h"
#include "description/read_description.h"
#include "lvbtool/file_commands.h"
#include "platform/read_file.h"
#include "report/file_kind.h"
#include "report/summary.h"
#include "text/visible_text.h"

bool IsReadableFile(const std::string& path) {
  return path != kStandardStream && std::holds_alternative<FileBytes>(ReadRegularFile(path));
}

int ShowDroppedFile(const std::string& path, ToolIo& io) {
  Invocation call;
  call.operands = {path};
  // What is shown goes to standard output: never appended to the file shown.
  if (RefusesToReplaceAnInput(io, call.operands, path, std::string(kStandardStream))) return kExitFault;
  const auto bytes = ReadInput(io, path);
  if (!bytes) return kExitFault;
  if (ReadAsCompiledLevel(bytes->View(), path)) return RunDump(call, io);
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
