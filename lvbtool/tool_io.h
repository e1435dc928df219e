// What every lvbtool command uses to talk to the user and to reach its files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiled/level_document.h"
#include "platform/output_file.h"
#include "platform/file_identity.h"
#include "platform/read_file.h"
#include "report/texts.h"

// The world a command runs in; tests fill it, main() takes it from the system.
struct ToolIo {
  bool gbkTerminal = false;                    // text for people goes out as GBK, else UTF-8
  Language language = Language::kChinese;      // the words of text for people
  std::optional<std::string> sourceDateEpoch;  // the SOURCE_DATE_EPOCH variable, if set
  Clock clock = SystemClock;
  std::function<ReadResult()> standardInput;  // all of it
  // The files standard input and output are redirected to, if they are files.
  std::optional<FileIdentity> standardInputFile, standardOutputFile;
  std::string out, err;  // what goes to standard output and error
  // Hands io.out over as far as it goes (main: to standard output), so that a
  // long output need not stand whole in memory; unset, it all waits in io.out.
  std::function<void()> flushOut;
  // Hands io.err over now (main: to standard error); unset, it waits to the end.
  std::function<void()> flushErr;
};

// Appends to io.out, handing it over now and then.
void WriteStreamed(ToolIo& io, std::string_view bytes);
// Hands over what waits in io.out, then in io.err: so that what is said of
// one input stands before what is said of the next one, on a terminal too.
void HandOver(ToolIo& io);

inline constexpr int kExitOk = 0, kExitFault = 1, kExitUsage = 2;

// The name that stands for standard input or output in place of a path.
inline constexpr std::string_view kStandardStream = "-";

// Text for people, in the terminal's encoding.
std::string ForPeople(const ToolIo& io, std::u16string_view text);
// A text of the catalogue in the user's language.
std::u16string Say(const ToolIo& io, Text id, std::initializer_list<std::u16string_view> args = {});
// A path or other argument as given, for a message.
std::u16string ShownPath(std::string_view path);

// "FILE:LINE:" (no LINE when none); standard input shows as "(standard input)".
std::u16string FileAndLine(const ToolIo& io, std::string_view path, std::optional<uint32_t> line);

// "lvbtool: PROBLEM" and the pointer to --help on standard error; returns kExitUsage.
int UsageError(ToolIo& io, std::u16string_view problem);
// "FILE:LINE: MESSAGE" (no LINE when none) on standard error; returns kExitFault.
int FileFault(ToolIo& io, std::string_view path, std::optional<uint32_t> line, std::u16string_view message);

// Why a file could not be read, in words.
Text ReadFailureText(ReadFailure failure);
// Why a write failed, in words.
std::u16string WriteFailureText(Language language, const WriteFailure& failure);

// The bytes of `path`, or of standard input for "-"; reports a failure itself.
std::optional<FileBytes> ReadInput(ToolIo& io, const std::string& path);
// Says why `path` could not be read; returns kExitFault.
int CannotRead(ToolIo& io, const std::string& path, ReadFailure failure);
// What an existing output may be replaced with.
enum class Replacing {
  kAnyFile,        // --force
  kNoDescription,  // a build product is replaced, an author's description never
  kNothing,        // new files only
};

// Writes the pieces in order to `path`, or to standard output for "-";
// reports a failure (an existing file kept among them) itself.
bool WriteOutput(ToolIo& io, const std::string& path, std::span<const OutputPiece> pieces, Replacing replacing);
// The same for bytes in one piece.
bool WriteOutput(ToolIo& io, const std::string& path, std::string_view bytes, Replacing replacing);

// Whether writing `output` ("-": standard output) would replace `input` or
// another of the run's `inputs` ("-": standard input): any spelling, a
// symbolic or hard link, a redirection (`- < a.ini`, `>> a.ini`). It says so;
// nothing may then be written.
bool RefusesToReplaceAnInput(ToolIo& io, const std::vector<std::string>& inputs, const std::string& input,
                             const std::string& output);

// `path` with its extension replaced (or added); "-" stays "-".
std::string WithExtension(const std::string& path, std::string_view extension);
