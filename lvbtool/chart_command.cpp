#include "lvbtool/chart_command.h"

#include "compiled/level_reader.h"
#include "description/read_description.h"
#include "lvbtool/chart.h"
#include "lvbtool/compile_fault.h"
#include "lvbtool/dump.h"
#include "lvbtool/file_kind.h"
#include "text/unicode.h"

// What starts as a compiled level is drawn as one, whatever its name, and a
// description as one; a file of neither kind by its name. A damaged level is
// drawn as far as it reads and said to be damaged, as dump does.
int RunChart(const Invocation& call, ToolIo& io) {
  const std::string& input = call.Operands()[0];
  const std::string output = call.Value("output").value_or(WithExtension(input, ".svg"));
  auto bytes = ReadInput(io, input);
  if (!bytes || RefusesToReplaceItsInput(io, input, output)) return kExitFault;
  const std::string_view view = bytes->View();
  if (!ReadAsCompiledLevel(view, input)) {
    const DescriptionFile file = DescriptionFile::FromBytes(std::move(*bytes));
    DescribedLevel level;
    if (const auto failure = ReadDescription(file, level)) {
      const CompileFault fault = DescribeFailure(file, *failure);
      return FileFault(io, input, fault.line, fault.message);
    }
    return WriteOutput(io, output, ChartOfDescription(level)) ? kExitOk : kExitFault;
  }
  auto read = ReadCompiledLevel(std::vector<uint8_t>(view.begin(), view.end()));
  if (const auto* error = std::get_if<LevelReadError>(&read))
    return FileFault(io, input, std::nullopt,
                     error->message + u"（字节 " + DecimalText(static_cast<int64_t>(error->offset)) + u"）");
  const CompiledLevel& level = std::get<CompiledLevel>(read);
  const auto chart = ChartOfLevel(level);
  if (!chart)
    return FileFault(
        io, input, std::nullopt,
        level.Intact() ? std::u16string(u"波数信息不是一波接一波的僵尸，画不出波的图") : DamageSummary(level));
  if (!WriteOutput(io, output, *chart)) return kExitFault;
  return level.Intact() ? kExitOk : FileFault(io, input, std::nullopt, DamageSummary(level));
}
