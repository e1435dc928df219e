// lvbtool: compiled levels from scripts and Makefiles; see `lvbtool --help`.
#include "lvbtool/commands.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/file_identity.h"
#include "platform/read_file.h"

int main(int argc, char** argv) {
  ToolIo io;
  io.gbkTerminal = TerminalShowsGbk();
  io.language =
      LanguageOfLocale({EnvironmentVariable("LANGUAGE").value_or(""), EnvironmentVariable("LC_ALL").value_or(""),
                        EnvironmentVariable("LC_MESSAGES").value_or(""), EnvironmentVariable("LANG").value_or(""),
                        SystemLanguageIsEnglish()});
  io.sourceDateEpoch = EnvironmentVariable("SOURCE_DATE_EPOCH");
  io.standardInput = ReadStandardInput;
  io.standardInputFile = IdentityOfStream(StandardStream::kInput);
  io.standardOutputFile = IdentityOfStream(StandardStream::kOutput);
  // A script must not take a cut output (a full disk, a closed pipe) for a whole one.
  bool outputCut = false;
  io.flushOut = [&] {
    if (!outputCut && !WriteOut(io.out)) outputCut = true;
    io.out.clear();
  };
  io.flushErr = [&] {
    WriteErr(io.err);
    io.err.clear();
  };
  std::vector<std::string> args = CommandLineArguments(argc, argv);
  // A double click on lvbtool.exe: a window where no command can be typed, so the help.
  const bool ownWindow = ConsoleClosesWithProgram();
  if (args.empty() && ownWindow) args = {"--help"};
  int status = RunLvbtool(args, io);
  io.flushOut();
  if (outputCut) {
    io.err += ForPeople(io, Say(io, Text::kStandardOutput) + u": " + Say(io, Text::kOutputCut) + u"\n");
    if (status == kExitOk) status = kExitFault;
  }
  WriteErr(io.err);
  // A window opened for this run alone would close before anyone read it.
  if (ownWindow) {
    WriteOut(ForPeople(io, Say(io, Text::kPressAnyKey)));
    OpenSystemConsole()->WaitForKey();
    WriteOut("\n");
  }
  return status;
}
