#include "lvbtool/input_files.h"

#include <vector>

#include "report/compile_fault.h"
#include "text/unicode.h"

bool DescribeLevel(ToolIo& io, const std::string& path, const DescriptionFile& file, DescribedLevel& level) {
  const auto failure = ReadDescription(file, level);
  if (!failure) return true;
  const CompileFault fault = DescribeFailure(file, *failure);
  FileFault(io, path, fault.line, fault.message);
  return false;
}

std::optional<CompiledLevel> LevelFromBytes(ToolIo& io, const std::string& path, std::string_view bytes) {
  auto result = ReadCompiledLevel(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (auto* error = std::get_if<LevelReadError>(&result)) {
    FileFault(io, path, std::nullopt,
              Say(io, Text::kUnreadableLevel, {error->message, DecimalText(static_cast<int64_t>(error->offset))}));
    return std::nullopt;
  }
  return std::get<CompiledLevel>(std::move(result));
}
