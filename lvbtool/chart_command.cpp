#include "lvbtool/chart_command.h"

#include "report/chart.h"
#include "report/dump.h"
#include "report/file_kind.h"
#include "lvbtool/input_files.h"

// What starts as a compiled level is drawn as one, whatever its name, and a
// description as one; a file of neither kind by its name. A damaged level is
// drawn as far as it reads and said to be damaged, as dump does.
int RunChart(const Invocation& call, ToolIo& io) {
  const std::string& input = call.Operands()[0];
  const std::string output = call.Value("output").value_or(WithExtension(input, ".svg"));
  auto bytes = ReadInput(io, input);
  if (!bytes || RefusesToReplaceAnInput(io, call.Operands(), input, output)) return kExitFault;
  // A picture is replaced as a build does; a description in its place is the author's.
  const Replacing replacing = call.Has("force") ? Replacing::kAnyFile : Replacing::kNoDescription;
  const std::string_view view = bytes->View();
  if (!ReadAsCompiledLevel(view, input)) {
    const DescriptionFile file = DescriptionFile::FromBytes(std::move(*bytes));
    DescribedLevel level;
    if (!DescribeLevel(io, input, file, level)) return kExitFault;
    return WriteOutput(io, output, ChartOfDescription(level), replacing) ? kExitOk : kExitFault;
  }
  const auto read = LevelFromBytes(io, input, view);
  if (!read) return kExitFault;
  const CompiledLevel& level = *read;
  const auto chart = ChartOfLevel(level);
  if (!chart)
    return FileFault(io, input, std::nullopt,
                     level.Intact() ? Say(io, Text::kNoWaveChart) : DamageSummary(level, io.language));
  if (!WriteOutput(io, output, *chart, replacing)) return kExitFault;
  return level.Intact() ? kExitOk : FileFault(io, input, std::nullopt, DamageSummary(level, io.language));
}
