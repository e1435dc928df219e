/*
 * Turns one argument list into output text or one handler call. RunLvbtool answers the help and
 * version words first, then looks the first word up in the command table and hands the remaining
 * arguments to Parse. Parse checks them against that command's row and yields an Invocation, a
 * wish for help or a usage problem, and the handler runs on an Invocation alone. The help screens
 * are built from the same rows that Parse matches against, so what is listed and what is accepted
 * cannot drift apart.
 */
#include "lvbtool/commands.h"

#include <algorithm>
#include <variant>

#include "lvbtool/chart_command.h"
#include "lvbtool/dropped_file.h"
#include "lvbtool/file_commands.h"
#include "lvbtool/lsp_command.h"
#include "lvbtool/names_command.h"
#include "project_version.h"
#include "text/unicode.h"
#include "text/visible_text.h"

namespace {

constexpr std::string_view kVersionText = "lvbtool " DIY2LVB_VERSION " (compiled level version 0.16j)\n";

}  // namespace

// The table is built on the first call and lives as long as the program. FindCommand, FindLong and
// FindShort hand out pointers into it, so its rows must not change afterwards.
const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> kCommands = {
      {"compile",
       {u"DESC.ini...", 1, kAnyNumber},
       {{"output", 'o', u"OUT.lvb", Text::kHelpCompileOutput},
        {"force", 'f', u"", Text::kHelpCompileForce},
        {"timestamp", 0, u"SECONDS", Text::kHelpCompileTimestamp}},
       RunCompile,
       Text::kHelpCompile},
      {"dump", {u"LEVEL.lvb", 1, 1}, {{"json", 0, u"", Text::kHelpDumpJson}}, RunDump, Text::kHelpDump},
      {"decompile",
       {u"LEVEL.lvb", 1, 1},
       {{"output", 'o', u"DESC.ini", Text::kHelpDecompileOutput},
        {"force", 'f', u"", Text::kHelpDecompileForce},
        {"ignore-checksum", 0, u"", Text::kHelpDecompileIgnoreChecksum}},
       RunDecompile,
       Text::kHelpDecompile},
      {"lint", {u"DESC.ini...", 1, kAnyNumber}, {}, RunLint, Text::kHelpLint},
      {"names", {u"[scenes|difficulties|zombies|plants]", 0, 1}, {}, RunNames, Text::kHelpNames},
      {"chart",
       {u"LEVEL.lvb|DESC.ini", 1, 1},
       {{"output", 'o', u"WAVES.svg", Text::kHelpChartOutput}, {"force", 'f', u"", Text::kHelpChartForce}},
       RunChart,
       Text::kHelpChart},
      {"lsp", {u"", 0, 0}, {{"stdio", 0, u"", Text::kHelpLspStdio}}, RunLsp, Text::kHelpLsp},
  };
  return kCommands;
}

namespace {

// Not in the table, because it belongs to each command. Parse recognises it by its address, so the
// finders must return this object and not a copy.
constexpr OptionSpec kHelpOption{"help", 'h', u"", Text::kHelpHelpOption};

// Widens byte by byte, which is right for ASCII alone. It is used for names from the table; what
// the user typed goes through ShownPath.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string OptionLabel(const OptionSpec& option) {
  // Four spaces stand in for "-o, " when there is no short name, so the long names start in the
  // same column.
  std::u16string label =
      option.shortName ? u"-" + std::u16string(1, static_cast<char16_t>(option.shortName)) + u", " : u"    ";
  label += u"--" + Ascii(option.longName);
  if (!option.valueName.empty()) label += u"=" + std::u16string(option.valueName);
  return label;
}

// Lines of "LEFT  help", the help lined up in one column.
std::u16string Columns(const std::vector<std::pair<std::u16string, Text>>& rows, Language language) {
  // Measured as displayed, not in code units: the left column can hold the translated options
  // word. The widest row is followed by exactly two spaces.
  size_t width = 0;
  for (const auto& [left, help] : rows) width = std::max(width, DisplayWidth(left));
  std::u16string text;
  for (const auto& [left, help] : rows)
    text +=
        left + std::u16string(width + 2 - DisplayWidth(left), u' ') + std::u16string(TextOf(language, help)) + u"\n";
  return text;
}

// The options word appears only for a command with options in its row: "compile [OPTIONS]
// DESC.ini...", but "lint DESC.ini...", although lint takes --help too.
std::u16string CommandLine(const CommandSpec& command, Language language) {
  std::u16string line = Ascii(command.name);
  if (!command.options.empty()) line += u" " + std::u16string(TextOf(language, Text::kHelpOptionsWord));
  if (!command.operands.name.empty()) line += u" " + std::u16string(command.operands.name);
  return line;
}

// Commands and their options go through one Columns call, so the help text lines up across the
// whole screen; the deeper indent tells options from commands.
std::u16string GeneralHelp(Language language) {
  std::vector<std::pair<std::u16string, Text>> rows;
  for (const CommandSpec& command : Commands()) {
    rows.emplace_back(u"  " + CommandLine(command, language), command.help);
    for (const OptionSpec& option : command.options) rows.emplace_back(u"      " + OptionLabel(option), option.help);
  }
  return std::u16string(TextOf(language, Text::kHelpGeneralUsage)) + Columns(rows, language) + u"\n" +
         std::u16string(TextOf(language, Text::kHelpFooter));
}

// The help option is added by hand since no row holds it, which also keeps the list from being
// empty for a command such as lint.
std::u16string CommandHelp(const CommandSpec& command, Language language) {
  std::vector<std::pair<std::u16string, Text>> rows;
  for (const OptionSpec& option : command.options) rows.emplace_back(u"  " + OptionLabel(option), option.help);
  rows.emplace_back(u"  " + OptionLabel(kHelpOption), kHelpOption.help);
  return Say(language, Text::kHelpCommandUsage, {CommandLine(command, language)}) + u"\n" +
         std::u16string(TextOf(language, command.help)) + u"\n\n" +
         std::u16string(TextOf(language, Text::kHelpOptionsHeading)) + Columns(rows, language);
}

struct HelpWanted {};
struct UsageProblem {
  std::u16string text;
};
using Parsed = std::variant<Invocation, HelpWanted, UsageProblem>;

// Names must match in full; a shortened --out is unknown. Help is tried first, so a row cannot
// take over its name.
const OptionSpec* FindLong(const CommandSpec& command, std::string_view name) {
  if (name == kHelpOption.longName) return &kHelpOption;
  for (const OptionSpec& option : command.options)
    if (option.longName == name) return &option;
  return nullptr;
}

// A shortName of 0 means there is none; testing it first keeps a zero byte in an argument from
// matching such an option.
const OptionSpec* FindShort(const CommandSpec& command, char letter) {
  if (letter == kHelpOption.shortName) return &kHelpOption;
  for (const OptionSpec& option : command.options)
    if (option.shortName && option.shortName == letter) return &option;
  return nullptr;
}

// The arguments after the command's name. A value is taken as it stands, so
// `-o --help` names a file "--help".
Parsed Parse(const CommandSpec& command, const std::vector<std::string>& args, Language language) {
  const auto problem = [&](Text id, std::initializer_list<std::u16string_view> parts) {
    return UsageProblem{Say(language, id, parts)};
  };
  const std::u16string name = Ascii(command.name);
  Invocation call;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are shorter than two characters and so become operands.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      call.operands.push_back(arg);
      continue;
    }
    // Only the first "--" is dropped. A second one finds optionsEnded set and is kept as an
    // operand.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg[1] == '-') {
      const size_t equals = arg.find('=');
      // For "--output=x" the equals sign is at 8, so 6 characters from position 2 give "output".
      // "--=x" gives an empty name, which is reported as unknown.
      const std::string given = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const OptionSpec* option = FindLong(command, given);
      if (!option) return problem(Text::kUnknownOptionOf, {u"--" + ShownPath(given), name});
      // Help ends the parse at once, before operands are counted, so "compile --help" needs no
      // file. A problem further left has already been returned.
      if (option == &kHelpOption) return HelpWanted{};
      const std::u16string shown = u"--" + Ascii(option->longName);
      if (option->valueName.empty()) {
        // Tests for the sign, not for text after it, so "--json=" is refused as well.
        if (equals != std::string::npos) return problem(Text::kOptionTakesNoValue, {shown});
        call.options[std::string(option->longName)] = "";
      } else if (equals != std::string::npos) {
        // The value may be empty: "--timestamp=" stores "", and the handler has to judge it.
        call.options[std::string(option->longName)] = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // Stepping i past the value keeps the loop from reading it again as an option or operand.
        call.options[std::string(option->longName)] = args[++i];
      } else {
        return problem(Text::kOptionNeedsValue, {shown, option->valueName});
      }
      continue;
    }
    // One or more short options: -j, -oFILE, -o FILE.
    for (size_t at = 1; at < arg.size(); ++at) {
      // Switches can share one dash, and the first option with a value ends the group: in "-fo
      // OUT", f is set and o takes the next argument, while "-foOUT" gives o the value "OUT".
      const OptionSpec* option = FindShort(command, arg[at]);
      if (!option) return problem(Text::kUnknownOptionOf, {u"-" + ShownPath(std::string_view(&arg[at], 1)), name});
      if (option == &kHelpOption) return HelpWanted{};
      if (option->valueName.empty()) {
        call.options[std::string(option->longName)] = "";
        continue;
      }
      if (at + 1 < arg.size()) {
        call.options[std::string(option->longName)] = arg.substr(at + 1);
      } else if (i + 1 < args.size()) {
        call.options[std::string(option->longName)] = args[++i];
      } else {
        return problem(Text::kOptionNeedsValue,
                       {u"-" + std::u16string(1, static_cast<char16_t>(option->shortName)), option->valueName});
      }
      break;
    }
  }
  const size_t count = call.operands.size();
  const std::u16string what = command.operands.name.empty() ? std::u16string(TextOf(language, Text::kArgumentWord))
                                                            : std::u16string(command.operands.name);
  if (count < command.operands.min) return problem(Text::kNeedsOperand, {name, what});
  // kAnyNumber is the largest size_t, so a command without a limit needs no case of its own here.
  if (count > command.operands.max) {
    // The count exceeds 0 here, so there is a first operand to name.
    if (command.operands.max == 0) return problem(Text::kTakesNoArgument, {name, ShownPath(call.operands[0])});
    return problem(Text::kTakesAtMost, {name, DecimalText(static_cast<int64_t>(command.operands.max)), what,
                                        DecimalText(static_cast<int64_t>(count))});
  }
  return call;
}

const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& command : Commands())
    if (command.name == name) return &command;
  return nullptr;
}

}  // namespace

int RunLvbtool(const std::vector<std::string>& args, ToolIo& io) {
  if (args.empty()) return UsageError(io, Say(io.language, Text::kNoCommand));
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    // Reached by "help compile" and "--help compile" alike; arguments after the command's name are
    // ignored.
    if (args.size() > 1) {
      const CommandSpec* command = FindCommand(args[1]);
      if (!command) return UsageError(io, Say(io.language, Text::kUnknownCommand, {ShownPath(args[1])}));
      io.out += ForPeople(io, CommandHelp(*command, io.language));
      return kExitOk;
    }
    io.out += ForPeople(io, GeneralHelp(io.language));
    return kExitOk;
  }
  if (first == "--version") {
    io.out += kVersionText;
    return kExitOk;
  }
  // Comes before the file check, so a mistyped option is reported as one and not looked for as a
  // file. A lone "-" passes on.
  if (first.size() > 1 && first[0] == '-')
    return UsageError(io, Say(io.language, Text::kUnknownOption, {ShownPath(first)}));
  const CommandSpec* command = FindCommand(first);
  // The table is asked first, so a file that happens to be called "dump" does not hide the
  // command.
  if (!command && IsGivenAsAFile(first)) return ShowDroppedFiles(args, io);
  if (!command) return UsageError(io, Say(io.language, Text::kUnknownCommand, {ShownPath(first)}));
  const Parsed parsed = Parse(*command, std::vector<std::string>(args.begin() + 1, args.end()), io.language);
  if (std::holds_alternative<HelpWanted>(parsed)) {
    io.out += ForPeople(io, CommandHelp(*command, io.language));
    return kExitOk;
  }
  if (const auto* problem = std::get_if<UsageProblem>(&parsed)) return UsageError(io, problem->text);
  // Help and usage problems have returned above, so the variant holds an Invocation.
  return command->run(std::get<Invocation>(parsed), io);
}
