#include "lvbtool/chart_command.h"

#include "compiled/level_reader.h"
#include "description/read_description.h"
#include "lvbtool/chart.h"
#include "lvbtool/compile_fault.h"
#include "text/unicode.h"

// What starts as a compiled level is drawn as one, whatever its name; anything
// else is a description.
int RunChart(const Invocation& call, ToolIo& io) {
  const std::string& input = call.Operands()[0];
  auto bytes = ReadInput(io, input);
  if (!bytes) return kExitFault;
  const std::string_view view = bytes->View();
  std::string svg;
  if (StartsAsCompiledLevel(view)) {
    auto read = ReadCompiledLevel(std::vector<uint8_t>(view.begin(), view.end()));
    if (const auto* error = std::get_if<LevelReadError>(&read))
      return FileFault(io, input, std::nullopt,
                       error->message + u"（字节 " + DecimalText(static_cast<int64_t>(error->offset)) + u"）");
    auto chart = ChartOfLevel(std::get<CompiledLevel>(read));
    if (!chart) return FileFault(io, input, std::nullopt, u"波数信息不是一波接一波的僵尸，画不出波的图");
    svg = std::move(*chart);
  } else {
    const DescriptionFile file = DescriptionFile::FromBytes(std::move(*bytes));
    DescribedLevel level;
    if (const auto failure = ReadDescription(file, level)) {
      const CompileFault fault = DescribeFailure(file, *failure);
      return FileFault(io, input, fault.line, fault.message);
    }
    svg = ChartOfDescription(level);
  }
  return WriteOutput(io, call.Value("output").value_or(WithExtension(input, ".svg")), svg) ? kExitOk : kExitFault;
}
