#include "lvbtool/tool_io.h"

#include "platform/command_line.h"
#include "platform/file_identity.h"
#include "platform/output_file.h"
#include "platform/write_failure_reasons.h"
#include "text/cp936.h"
#include "text/unicode.h"
#include "text/visible_text.h"

std::string ForPeople(const ToolIo& io, std::u16string_view text) {
  return io.gbkTerminal ? WideToAnsi(text) : EncodeUtf8(text);
}

void WriteStreamed(ToolIo& io, std::string_view bytes) {
  io.out += bytes;
  if (io.flushOut && io.out.size() >= (size_t{1} << 16)) io.flushOut();
}

std::u16string ShownPath(std::string_view path) { return VisibleText(ArgumentText(path)); }

int UsageError(ToolIo& io, std::u16string_view problem) {
  io.err += ForPeople(io, u"lvbtool: " + std::u16string(problem) + u"\nTry 'lvbtool --help'.\n");
  return kExitUsage;
}

std::u16string FileAndLine(std::string_view path, std::optional<uint32_t> line) {
  std::u16string where = path == kStandardStream ? std::u16string(u"(standard input)") : ShownPath(path);
  where += u":";
  if (line) where += DecimalText(*line) + u":";
  return where;
}

int FileFault(ToolIo& io, std::string_view path, std::optional<uint32_t> line, std::u16string_view message) {
  // A message may quote names from the file: they never reach the terminal raw.
  io.err += ForPeople(io, FileAndLine(path, line) + u" " + VisibleText(message) + u"\n");
  return kExitFault;
}

std::u16string ReadFailureText(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::kEmptyPath:
      return u"路径为空";
    case ReadFailure::kNotFound:
      return u"找不到这个文件";
    case ReadFailure::kNotAFolder:
      return u"路径中有一级不是文件夹";
    case ReadFailure::kIsFolder:
      return u"这是一个文件夹，不是文件";
    case ReadFailure::kNotRegular:
      return u"这是设备或管道，不是普通文件";
    case ReadFailure::kNoPermission:
      return u"没有读取权限";
    case ReadFailure::kInUse:
      return u"文件正被另一个程序占用";
    case ReadFailure::kForbiddenName:
      return u"文件名中有系统不允许的字符";
    case ReadFailure::kNameTooLong:
      return u"路径过长";
    case ReadFailure::kTooLarge:
      return u"文件过大（4 GiB 或以上）";
    case ReadFailure::kOther:
      break;
  }
  return u"读取时出错（设备或系统故障）";
}

std::optional<FileBytes> ReadInput(ToolIo& io, const std::string& path) {
  ReadResult read = path != kStandardStream ? ReadRegularFile(path)
                    : io.standardInput      ? io.standardInput()
                                            : ReadResult(ReadFailure::kOther);
  if (auto* bytes = std::get_if<FileBytes>(&read)) return std::move(*bytes);
  FileFault(io, path, std::nullopt, u"无法读取：" + ReadFailureText(std::get<ReadFailure>(read)));
  return std::nullopt;
}

bool WriteOutput(ToolIo& io, const std::string& path, std::string_view bytes, std::u16string_view whenExists) {
  if (path == kStandardStream) {
    io.out += bytes;
    return true;
  }
  const IfExists ifExists = whenExists.empty() ? IfExists::kReplace : IfExists::kKeep;
  if (auto error = WriteWholeFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ifExists)) {
    if (ifExists == IfExists::kKeep && *error == reasons::kExists)
      FileFault(io, path, std::nullopt, whenExists);
    else
      FileFault(io, path, std::nullopt, u"无法写入：" + AnsiToWide(*error));
    return false;
  }
  return true;
}

bool RefusesToReplaceItsInput(ToolIo& io, const std::string& input, const std::string& output) {
  if (input == kStandardStream || output == kStandardStream || !SameFile(input, output)) return false;
  FileFault(io, output, std::nullopt, u"输出文件就是输入文件本身，没有写入；用 -o 另选一个输出文件");
  return true;
}

std::string WithExtension(const std::string& path, std::string_view extension) {
  if (path == kStandardStream) return path;
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? path.substr(0, dot) : path) + std::string(extension);
}
