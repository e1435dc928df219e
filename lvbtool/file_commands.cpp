#include "lvbtool/file_commands.h"

#include <algorithm>
#include <cstring>

#include "compiled/level_pieces.h"
#include "compiled/level_reader.h"
#include "compiled/level_stream.h"
#include "description/description_stream.h"
#include "description/read_description.h"
#include "report/compile_fault.h"
#include "report/decompile.h"
#include "report/dump.h"
#include "report/file_kind.h"
#include "lvbtool/input_files.h"
#include "report/lint.h"
#include "report/recovery_note.h"
#include "text/cp936.h"
#include "text/unicode.h"
#include "text/visible_text.h"

std::optional<uint32_t> TimeStamp(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

namespace {

// Standard input can be read only once.
bool ReadsStandardInputTwice(const std::vector<std::string>& inputs) {
  return std::count(inputs.begin(), inputs.end(), std::string(kStandardStream)) > 1;
}

// A description's bytes; a compiled level given in its place is refused.
std::optional<FileBytes> ReadDescriptionBytes(ToolIo& io, const std::string& input) {
  auto bytes = ReadInput(io, input);
  // Only the start is looked at: telling a description needs an index of the whole file.
  if (bytes && StartsAsCompiledLevel(bytes->View())) {
    FileFault(io, input, std::nullopt, Say(io, Text::kNotADescription));
    return std::nullopt;
  }
  return bytes;
}

// A description's findings; nothing when it cannot be read, said in words.
// Standard input, which cannot be read again, is read whole first.
std::optional<std::vector<LintFinding>> LintInput(ToolIo& io, const std::string& input) {
  if (input != kStandardStream) {
    DescriptionStream streamed(DescriptionStream::kChunkBytes, DescriptionStream::Keeping::kEveryLine);
    if (!StreamDescription(io, input, streamed)) return std::nullopt;
    size_t dropped = 0;
    if (auto findings = LintStream(streamed, SIZE_MAX, dropped)) return findings;
  }
  auto bytes = ReadDescriptionBytes(io, input);
  if (!bytes) return std::nullopt;
  return input == kStandardStream ? LintFile(std::move(*bytes)) : LintWholeFile(std::move(*bytes));
}

bool CompileOne(ToolIo& io, const std::vector<std::string>& inputs, const std::string& input, const std::string& output,
                Replacing replacing, const Clock& clock) {
  DescribedLevel level;
  if (!CompileDescription(io, input, level)) return false;
  const auto compiled = CompiledPieces(*level.document, clock);
  if (!compiled) {
    FileFault(io, input, std::nullopt, TooLargeMessage());
    return false;
  }
  if (RefusesToReplaceAnInput(io, inputs, input, output)) return false;
  return WriteOutput(io, output, compiled->Pieces(), replacing);
}

std::optional<CompiledLevel> LevelOf(ToolIo& io, const std::string& path, const FileBytes& bytes) {
  if (KindOfFile(bytes.View()) == FileKind::kDescription) {
    FileFault(io, path, std::nullopt, Say(io, Text::kNotALevel));
    return std::nullopt;
  }
  return LevelFromBytes(io, path, bytes.View());
}

std::optional<CompiledLevel> ReadLevel(ToolIo& io, const std::string& path) {
  auto bytes = ReadInput(io, path);
  if (!bytes) return std::nullopt;
  return LevelOf(io, path, *bytes);
}

}  // namespace

int RunCompile(const Invocation& call, ToolIo& io) {
  const std::vector<std::string>& inputs = call.Operands();
  const auto output = call.Value("output");
  if (output && inputs.size() > 1)
    return UsageError(io, Say(io, Text::kOutputNamesOneFile, {DecimalText(static_cast<int64_t>(inputs.size()))}));
  if (ReadsStandardInputTwice(inputs)) return UsageError(io, Say(io, Text::kStandardInputOnce));
  Clock clock = io.clock;
  const auto timestamp = call.Value("timestamp");
  if (const auto& text = timestamp ? timestamp : io.sourceDateEpoch) {
    const auto seconds = TimeStamp(*text);
    if (!seconds)
      return UsageError(
          io, Say(io, Text::kNotSeconds, {timestamp ? u"--timestamp" : u"SOURCE_DATE_EPOCH", ShownPath(*text)}));
    clock = [s = *seconds] { return int64_t{s}; };
  }
  // A build product is replaced as a build does; a description in its place is the author's.
  const Replacing replacing = call.Has("force") ? Replacing::kAnyFile : Replacing::kNoDescription;
  bool allDone = true;
  for (const std::string& input : inputs)
    allDone =
        CompileOne(io, inputs, input, output ? *output : WithExtension(input, ".lvb"), replacing, clock) && allDone;
  return allDone ? kExitOk : kExitFault;
}

int RunDump(const Invocation& call, ToolIo& io) {
  const std::string& input = call.Operands()[0];
  if (RefusesToReplaceAnInput(io, call.Operands(), input, std::string(kStandardStream))) return kExitFault;
  const auto level = ReadLevel(io, input);
  if (!level) return kExitFault;
  // Streamed: a file of millions of tiny blocks dumps to many times its size.
  if (call.Has("json"))
    DumpJson(*level, [&](std::string_view piece) { WriteStreamed(io, piece); });
  else
    DumpText(
        *level, [&](std::u16string_view piece) { WriteStreamed(io, ForPeople(io, piece)); }, io.language);
  // Everything readable is shown first; the status tells a script the file is not good.
  if (!level->Intact()) return FileFault(io, input, std::nullopt, DamageSummary(*level, io.language));
  return kExitOk;
}

namespace {

// What is said once a description is written: its notes, its encoding.
void SayWhatWasWritten(ToolIo& io, const std::string& output, const DescriptionFacts& facts) {
  const std::u16string shownOutput = output == kStandardStream ? Say(io, Text::kStandardOutput) : ShownPath(output);
  if (facts.notes)
    io.err +=
        ForPeople(io, shownOutput + u": " +
                          Say(io, Text::kRecoveryNotes,
                              {DecimalText(static_cast<int64_t>(facts.notes)), std::u16string(kRecoveryNoteMark)}) +
                          u"\n");
  if (facts.utf8) io.err += ForPeople(io, shownOutput + u": " + Say(io, Text::kWrittenAsUtf8) + u"\n");
}

// The level read by the platform's chunk reader into the stream's own buffer.
class LevelChunkSink final : public ChunkSink {
 public:
  explicit LevelChunkSink(LevelStream& stream) : chunks(stream) {}
  void Begin(uint64_t size) override {
    // Read again because it changed: what went out of it is of another file.
    restarted = begun;
    begun = true;
    chunks.Begin(size);
  }
  std::span<char> Space() override {
    if (restarted) return {};
    const std::span<uint8_t> space = chunks.Space();
    return {reinterpret_cast<char*>(space.data()), space.size()};
  }
  bool Took(size_t count) override {
    chunks.Took(count);
    return true;
  }
  bool restarted = false;

 private:
  LevelChunks chunks;
  bool begun = false;
};

// The level at `path` through `stream`, a chunk at a time; false when it
// could not be read or changed while it was (the whole read says what it is).
bool ReadLevelInChunks(const std::string& path, LevelStream& stream) {
  LevelChunkSink sink(stream);
  return !ReadRegularFileInChunks(path, sink) && !sink.restarted;
}

// The description of the level at `path` streamed into `sink`, when the
// level proves whole and nothing of it is lost.
// `piped`: the bytes of standard input, read once already.
std::optional<DescriptionFacts> DecompileInChunks(const std::string& path, const FileBytes* piped,
                                                  DescriptionSink sink) {
  StreamedDecompile description(std::move(sink));
  LevelStream stream(description);
  if (piped) {
    const std::string_view bytes = piped->View();
    StreamLevel({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, stream);
  } else if (!ReadLevelInChunks(path, stream)) {
    return std::nullopt;
  }
  return description.Finish(stream);
}

// The level read in chunks and its description written as they come, into a
// file put in place only once the level proved whole (its checksum last):
// memory stays the same whatever the level's size (but for standard input,
// which is held whole: it is read only once). A stream (standard
// output among them) takes back nothing: the level is read through once
// first to prove it whole. Nullopt, with nothing said or left behind, for
// all the whole read has words for: a damaged level, one a compiler would
// not write, an output that is an input or that cannot be written.
std::optional<int> DecompileStreamed(const Invocation& call, ToolIo& io, const std::string& input,
                                     const FileBytes* piped, const std::string& output) {
  const bool toStandardOutput = output == kStandardStream;
  if (const auto written = toStandardOutput ? io.standardOutputFile : IdentityOfFile(output);
      written && written == (piped ? io.standardInputFile : IdentityOfFile(input)))
    return std::nullopt;
  std::optional<OutputFile> file;
  if (!toStandardOutput) {
    auto created = OutputFile::Create(output, call.Has("force") ? IfExists::kReplace : IfExists::kKeep);
    if (auto* opened = std::get_if<OutputFile>(&created)) file = std::move(*opened);
    if (!file) return std::nullopt;
  }
  const bool stream = !file || file->Streams();
  if (stream && !DecompileInChunks(input, piped, nullptr)) return std::nullopt;
  std::optional<WriteFailure> failed;
  const auto facts = DecompileInChunks(input, piped, [&](std::string_view piece) {
    const OutputPiece pieces[] = {{piece.data(), piece.size()}};
    if (!file)
      WriteStreamed(io, piece);
    else if (!failed)
      failed = file->Write(pieces);
  });
  if (!facts) {
    if (!stream) return std::nullopt;
    // Proved whole a moment before, and partly written: it changed in between.
    return FileFault(io, input, std::nullopt, Say(io, ReadFailureText(ReadFailure::kChanged)));
  }
  if (!failed && file) failed = file->Commit();
  if (failed)
    return FileFault(io, output, std::nullopt, Say(io, Text::kCannotWrite, {WriteFailureText(io.language, *failed)}));
  SayWhatWasWritten(io, output, *facts);
  return kExitOk;
}

}  // namespace

int RunDecompile(const Invocation& call, ToolIo& io) {
  const std::string& input = call.Operands()[0];
  const std::string output = call.Value("output").value_or(WithExtension(input, ".ini"));
  // Standard input is read once, for both ways of reading the level.
  std::optional<FileBytes> piped;
  if (input == kStandardStream && !(piped = ReadInput(io, input))) return kExitFault;
  if (const auto streamed = DecompileStreamed(call, io, input, piped ? &*piped : nullptr, output)) return *streamed;
  const auto level = piped ? LevelOf(io, input, *piped) : ReadLevel(io, input);
  if (!level) return kExitFault;
  const bool recover = call.Has("ignore-checksum");
  if (!level->Intact() && !recover)
    return FileFault(io, input, std::nullopt, DamageSummary(*level, io.language) + Say(io, Text::kIgnoreChecksumHint));
  auto written = WriteDescription(*level, recover ? Recovery::kAsFarAsItReads : Recovery::kExact);
  if (auto* problem = std::get_if<std::u16string>(&written))
    return FileFault(io, input, std::nullopt,
                     Say(io, Text::kCannotDecompile, {*problem}) + Say(io, Text::kRecoverHint));
  const WrittenDescription& description = std::get<WrittenDescription>(written);
  if (RefusesToReplaceAnInput(io, call.Operands(), input, output)) return kExitFault;
  // A description may be the author's own, comments and all: it is replaced only when asked to.
  if (!WriteOutput(io, output, description.bytes, call.Has("force") ? Replacing::kAnyFile : Replacing::kNothing))
    return kExitFault;
  SayWhatWasWritten(io, output, {description.utf8, description.notes});
  return kExitOk;
}

int RunLint(const Invocation& call, ToolIo& io) {
  const std::vector<std::string>& inputs = call.Operands();
  if (ReadsStandardInputTwice(inputs)) return UsageError(io, Say(io, Text::kStandardInputOnce));
  size_t count = 0, unread = 0;
  // Findings appended to the description they are about would become part of it: nothing is written.
  for (const std::string& input : inputs)
    if (RefusesToReplaceAnInput(io, inputs, input, std::string(kStandardStream))) return kExitFault;
  for (const std::string& input : inputs) {
    HandOver(io);  // what is said of each file in its place, and the count last
    const auto findings = LintInput(io, input);
    if (!findings) {
      ++unread;
      continue;
    }
    for (const LintFinding& finding : *findings) {
      io.out +=
          ForPeople(io, FileAndLine(io, input, finding.line ? std::optional<uint32_t>(finding.line) : std::nullopt) +
                            u" " + VisibleText(finding.message) + u"\n");
      ++count;
    }
  }
  HandOver(io);
  // "0 处发现" alone would read as a clean file.
  const std::u16string found = DecimalText(static_cast<int64_t>(count));
  io.out +=
      ForPeople(io, (unread ? Say(io, Text::kFindingsAndUnread, {found, DecimalText(static_cast<int64_t>(unread))})
                            : Say(io, Text::kFindings, {found})) +
                        u"\n");
  return unread == 0 && count == 0 ? kExitOk : kExitFault;
}
