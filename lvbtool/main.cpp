// lvbtool: compiled levels from scripts and Makefiles; see `lvbtool --help`.
#include "lvbtool/commands.h"
#include "platform/command_line.h"
#include "platform/read_file.h"

int main(int argc, char** argv) {
  ToolIo io;
  io.gbkTerminal = TerminalShowsGbk();
  io.sourceDateEpoch = EnvironmentVariable("SOURCE_DATE_EPOCH");
  io.standardInput = ReadStandardInput;
  io.flushOut = [&io] {
    WriteOut(io.out);
    io.out.clear();
  };
  const int status = RunLvbtool(CommandLineArguments(argc, argv), io);
  WriteOut(io.out);
  WriteErr(io.err);
  return status;
}
