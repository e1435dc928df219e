/*
 * Turns a command's input into a description stream, a described level or a compiled level, and
 * puts each kind of failure into words at the place where it is found. CompileDescription first
 * runs StreamDescription and then reads the level from the filled stream; DescribeLevel does the
 * same for a description that is already parsed.
 */
#include "lvbtool/input_files.h"

#include <vector>

#include "description/description_stream.h"
#include "report/compile_fault.h"
#include "text/unicode.h"

bool DescribeLevel(ToolIo& io, const std::string& path, const DescriptionFile& file, DescribedLevel& level) {
  const auto failure = ReadDescription(file, level);
  if (!failure) return true;
  const CompileFault fault = DescribeFailure(file, *failure);
  FileFault(io, path, fault.line, fault.message);
  return false;
}

bool StreamDescription(ToolIo& io, const std::string& path, DescriptionStream& into) {
  if (path == kStandardStream) {
    const auto bytes = ReadInput(io, path);
    if (!bytes) return false;
    StreamDescriptionBytes(bytes->View(), into);
  } else if (const auto failure = StreamDescriptionFile(path, into)) {
    CannotRead(io, path, *failure);
    return false;
  }
  // Only the start is looked at: telling a description needs an index of the whole file.
  if (StartsAsCompiledLevel(into.Head())) {
    // `into` has already been filled when this is found out, so the caller must drop it on false.
    FileFault(io, path, std::nullopt, Say(io, Text::kNotADescription));
    return false;
  }
  return true;
}

bool CompileDescription(ToolIo& io, const std::string& path, DescribedLevel& level) {
  DescriptionStream streamed;
  if (!StreamDescription(io, path, streamed)) return false;
  // The failure carries its own line, so no DescriptionFile is needed to place it.
  const auto failure = ReadDescriptionStream(streamed, level);
  if (!failure) return true;
  FileFault(io, path, failure->line, FailureText(failure->failure));
  return false;
}

std::optional<CompiledLevel> LevelFromBytes(ToolIo& io, const std::string& path, std::string_view bytes) {
  // The reader gets its own copy, so the result does not depend on the storage behind `bytes`.
  auto result = ReadCompiledLevel(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (auto* error = std::get_if<LevelReadError>(&result)) {
    FileFault(io, path, std::nullopt,
              Say(io, Text::kUnreadableLevel, {error->message, DecimalText(static_cast<int64_t>(error->offset))}));
    return std::nullopt;
  }
  return std::get<CompiledLevel>(std::move(result));
}
