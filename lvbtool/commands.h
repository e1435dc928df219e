// lvbtool's commands as one table: the help text, the option parsing and the
// dispatch all come from the rows of kCommands in commands.cpp.
//
// Adding a command:
//   1. Write its handler in a file of its own, `int RunNames(const Invocation& call, ToolIo& io)`,
//      declared in its header (e.g. lvbtool/names_command.h). It reads its options from `call`, writes
//      to io.out / io.err (tool_io.h has the helpers) and returns kExitOk, kExitFault or kExitUsage.
//   2. Include that header in commands.cpp and add one row to kCommands:
//        {"names", {u"[KIND]", 0, 1}, {}, RunNames, Text::kHelpNames},
//      The rows are listed in --help in their order; the help's words, in each language, are
//      rows of report/texts_zh.cpp and report/texts_en.cpp.
// Adding an option to a command: add one entry to the options of its row,
//        {"force", 'f', u"", Text::kHelpDecompileForce}          a switch: call.Has("force")
//        {"output", 'o', u"FILE", Text::kHelpChartOutput}         a value:  call.Value("output")
//   and read it in the handler. Parsing is GNU's: -o FILE, -oFILE, --output FILE,
//   --output=FILE, -- ends the options, a lone - is an operand (standard input or output);
//   options and operands may come in any order; a later option replaces an earlier one.
//   -h and --help are there for every command.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lvbtool/invocation.h"
#include "lvbtool/tool_io.h"

struct OptionSpec {
  std::string_view longName;      // "output" for --output
  char shortName;                 // 'o' for -o; 0 when there is none
  std::u16string_view valueName;  // u"FILE" when it takes a value; empty for a switch
  Text help;                      // one line
};

inline constexpr size_t kAnyNumber = static_cast<size_t>(-1);

struct OperandSpec {
  std::u16string_view name;  // as --help shows it: u"DESC.ini..."
  size_t min, max;           // how many may be given; max kAnyNumber for no limit
};

struct CommandSpec {
  std::string_view name;
  OperandSpec operands;
  std::vector<OptionSpec> options;
  CommandHandler run;
  Text help;  // one line
};

// Every command, in the order --help lists them.
const std::vector<CommandSpec>& Commands();

// Runs one command line (the arguments after the program's name).
int RunLvbtool(const std::vector<std::string>& args, ToolIo& io);
