/*
 * Carries text and bytes between a command and its user, with all state held in the ToolIo passed
 * in. Messages are built as UTF-16 by Say and turned into the terminal's encoding by ForPeople as
 * they are appended to io.err, and the reporting functions return the exit code for the caller to
 * pass on. ReadInput and WriteOutput treat "-" as a standard stream and report their own failures,
 * so a caller only has to stop. RefusesToReplaceAnInput has to run before WriteOutput, which does
 * not compare its target with the inputs.
 */
#include "lvbtool/tool_io.h"

#include <algorithm>

#include "platform/command_line.h"
#include "platform/output_file.h"
#include "report/file_kind.h"
#include "text/cp936.h"
#include "text/unicode.h"
#include "text/visible_text.h"

std::string ForPeople(const ToolIo& io, std::u16string_view text) {
  return io.gbkTerminal ? WideToAnsi(text) : EncodeUtf8(text);
}

std::u16string Say(const ToolIo& io, Text id, std::initializer_list<std::u16string_view> args) {
  return Say(io.language, id, args);
}

void HandOver(ToolIo& io) {
  if (io.flushOut) io.flushOut();
  if (io.flushErr) io.flushErr();
}

void WriteStreamed(ToolIo& io, std::string_view bytes) {
  io.out += bytes;
  // Below 64 KiB the bytes just gather, so many small appends cost few hand-overs; without
  // flushOut they stay in io.out.
  if (io.flushOut && io.out.size() >= (size_t{1} << 16)) io.flushOut();
}

std::u16string ShownPath(std::string_view path) { return VisibleText(ArgumentText(path)); }

int UsageError(ToolIo& io, std::u16string_view problem) {
  io.err += ForPeople(io, Say(io, Text::kUsageError, {problem}));
  return kExitUsage;
}

std::u16string FileAndLine(const ToolIo& io, std::string_view path, std::optional<uint32_t> line) {
  std::u16string where = path == kStandardStream ? Say(io, Text::kStandardInput) : ShownPath(path);
  where += u":";
  if (line) where += DecimalText(*line) + u":";
  return where;
}

int FileFault(ToolIo& io, std::string_view path, std::optional<uint32_t> line, std::u16string_view message) {
  // A message may quote names from the file: they never reach the terminal raw.
  io.err += ForPeople(io, FileAndLine(io, path, line) + u" " + VisibleText(message) + u"\n");
  return kExitFault;
}

Text ReadFailureText(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::kEmptyPath:
      return Text::kReadEmptyPath;
    case ReadFailure::kNotFound:
      return Text::kReadNotFound;
    case ReadFailure::kNotAFolder:
      return Text::kReadNotAFolder;
    case ReadFailure::kIsFolder:
      return Text::kReadIsFolder;
    case ReadFailure::kNotRegular:
      return Text::kReadNotRegular;
    case ReadFailure::kNoPermission:
      return Text::kReadNoPermission;
    case ReadFailure::kInUse:
      return Text::kReadInUse;
    case ReadFailure::kForbiddenName:
      return Text::kReadForbiddenName;
    case ReadFailure::kNameTooLong:
      return Text::kReadNameTooLong;
    case ReadFailure::kTooLarge:
      return Text::kReadTooLarge;
    case ReadFailure::kChanged:
      return Text::kReadChanged;
    // Falls to the return below, which also gives a value outside the enumeration a text.
    case ReadFailure::kOther:
      break;
  }
  return Text::kReadOther;
}

std::u16string WriteFailureText(Language language, const WriteFailure& failure) {
  using K = WriteFailure::Kind;
  // Stands for kOther, and for a kind the switch does not name.
  Text id = Text::kWriteOther;
  switch (failure.kind) {
    case K::kEmptyPath:
      id = Text::kWriteEmptyPath;
      break;
    case K::kNoFolder:
      id = Text::kWriteNoFolder;
      break;
    case K::kIsFolder:
      id = Text::kWriteIsFolder;
      break;
    case K::kNoPermission:
      id = Text::kWriteNoPermission;
      break;
    case K::kDiskFull:
      id = Text::kWriteDiskFull;
      break;
    case K::kTooLarge:
      id = Text::kWriteTooLarge;
      break;
    case K::kNotAFolder:
      id = Text::kWriteNotAFolder;
      break;
    case K::kReadOnly:
      id = Text::kWriteReadOnly;
      break;
    case K::kNameTooLong:
      id = Text::kWriteNameTooLong;
      break;
    case K::kExists:
      id = Text::kWriteExists;
      break;
    case K::kLinkLoop:
      id = Text::kWriteLinkLoop;
      break;
    case K::kForbiddenName:
      id = Text::kWriteForbiddenName;
      break;
    case K::kFifo:
      id = Text::kWriteFifo;
      break;
    case K::kDevice:
      id = Text::kWriteDevice;
      break;
    case K::kSocket:
      id = Text::kWriteSocket;
      break;
    case K::kReservedName:
      id = Text::kWriteReservedName;
      break;
    case K::kOther:
      break;
  }
  std::u16string text(TextOf(language, id));
  // The system's own words, when there are some, follow in brackets and are decoded from GBK.
  if (!failure.systemError.empty()) text += u" (" + AnsiToWide(failure.systemError) + u")";
  return text;
}

std::optional<FileBytes> ReadInput(ToolIo& io, const std::string& path) {
  // An unset standardInput counts as a failed read, since calling an empty std::function would
  // throw.
  ReadResult read = path != kStandardStream ? ReadRegularFile(path)
                    : io.standardInput      ? io.standardInput()
                                            : ReadResult(ReadFailure::kOther);
  if (auto* bytes = std::get_if<FileBytes>(&read)) return std::move(*bytes);
  CannotRead(io, path, std::get<ReadFailure>(read));
  return std::nullopt;
}

int CannotRead(ToolIo& io, const std::string& path, ReadFailure failure) {
  return FileFault(io, path, std::nullopt, Say(io, Text::kCannotRead, {TextOf(io.language, ReadFailureText(failure))}));
}

namespace {

// A standard stream that is not redirected to a file has no identity, so it matches no file.
std::optional<FileIdentity> IdentityOf(const ToolIo& io, const std::string& path, StandardStream stream) {
  if (path != kStandardStream) return IdentityOfFile(path);
  return stream == StandardStream::kInput ? io.standardInputFile : io.standardOutputFile;
}

}  // namespace

bool WriteOutput(ToolIo& io, const std::string& path, std::span<const OutputPiece> pieces, Replacing replacing) {
  if (path == kStandardStream) {
    // Handed over as it goes: a large level never stands whole in io.out.
    constexpr size_t kSlice = size_t{1} << 16;
    // A piece of 150000 bytes goes out as 65536, 65536 and 18928. Each append is at most 64 KiB,
    // so WriteStreamed gets to hand over between slices.
    for (const OutputPiece& piece : pieces)
      for (size_t at = 0; at < piece.size; at += kSlice)
        WriteStreamed(io,
                      std::string_view(static_cast<const char*>(piece.data) + at, std::min(kSlice, piece.size - at)));
    return true;
  }
  // Tested before the write, while the old file is still there to look into; kAnyFile and kNothing
  // skip it.
  if (replacing == Replacing::kNoDescription && HoldsADescription(path)) {
    FileFault(io, path, std::nullopt, Say(io, Text::kDescriptionKept));
    return false;
  }
  const IfExists ifExists = replacing == Replacing::kNothing ? IfExists::kKeep : IfExists::kReplace;
  if (auto error = WriteWholeFile(path, pieces, ifExists)) {
    // Under kKeep an existing target is the expected refusal, so it gets its own message instead
    // of the general one for a failed write.
    if (ifExists == IfExists::kKeep && error->kind == WriteFailure::Kind::kExists)
      FileFault(io, path, std::nullopt, Say(io, Text::kDescriptionExists));
    else
      FileFault(io, path, std::nullopt, Say(io, Text::kCannotWrite, {WriteFailureText(io.language, *error)}));
    return false;
  }
  return true;
}

bool WriteOutput(ToolIo& io, const std::string& path, std::string_view bytes, Replacing replacing) {
  const OutputPiece whole{bytes.data(), bytes.size()};
  return WriteOutput(io, path, std::span(&whole, 1), replacing);
}

bool RefusesToReplaceAnInput(ToolIo& io, const std::vector<std::string>& inputs, const std::string& input,
                             const std::string& output) {
  const auto written = IdentityOf(io, output, StandardStream::kOutput);
  // No identity on the output side leaves nothing to compare, as with a terminal or a pipe.
  if (!written) return false;
  for (const std::string& read : inputs) {
    // written holds a value here, so an input without an identity compares unequal and is passed
    // over.
    if (IdentityOf(io, read, StandardStream::kInput) != written) continue;
    // Standard output has no path to show, so the input is named instead. Otherwise the wording
    // depends on which input was hit: with input a.ini, inputs a.ini and b.ini and an output
    // linked to b.ini, the last message is used.
    if (output == kStandardStream)
      FileFault(io, read, std::nullopt, Say(io, Text::kStandardOutputIsInput));
    else if (read == input)
      FileFault(io, output, std::nullopt, Say(io, Text::kOutputIsInput));
    else
      FileFault(io, output, std::nullopt, Say(io, Text::kOutputIsAnotherInput));
    return true;
  }
  return false;
}

std::string WithExtension(const std::string& path, std::string_view extension) {
  if (path == kStandardStream) return path;
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: in out.d/level the dot is at 3 and the slash
  // at 5, so the extension is added, not replaced.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? path.substr(0, dot) : path) + std::string(extension);
}
