#include "lvbtool/commands.h"

#include <algorithm>
#include <variant>

#include "lvbtool/chart_command.h"
#include "lvbtool/file_commands.h"
#include "lvbtool/lsp_command.h"
#include "lvbtool/names_command.h"
#include "project_version.h"
#include "text/unicode.h"

namespace {

constexpr std::string_view kVersionText = "lvbtool " DIY2LVB_VERSION " (compiled level version 0.16j)\n";

}  // namespace

const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> kCommands = {
      {"compile",
       {u"DESC.ini...", 1, kAnyNumber},
       {{"output", 'o', u"OUT.lvb", u"write to OUT.lvb (- for standard output); default: DESC with .lvb"},
        {"timestamp", 0, u"SECONDS", u"the time stamp; default: SOURCE_DATE_EPOCH when set, else now"}},
       RunCompile,
       u"compile descriptions as diy2lvb does, without prompts"},
      {"dump",
       {u"LEVEL.lvb", 1, 1},
       {{"json", 0, u"", u"as JSON (UTF-8)"}},
       RunDump,
       u"show everything a compiled level holds, and whether its checksum is right"},
      {"decompile",
       {u"LEVEL.lvb", 1, 1},
       {{"output", 'o', u"DESC.ini", u"write to DESC.ini (- for standard output); default: LEVEL with .ini"},
        {"force", 'f', u"", u"replace DESC.ini if it exists"},
        {"ignore-checksum", 0, u"", u"decompile a damaged file as far as it can be read"}},
       RunDecompile,
       u"write a description that compiles back to the same level"},
      {"lint", {u"DESC.ini...", 1, kAnyNumber}, {}, RunLint, u"list what the compiler would ignore or misread"},
      {"names",
       {u"[scenes|difficulties|zombies|plants]", 0, 1},
       {},
       RunNames,
       u"list every name the compiler accepts, with its id and aliases"},
      {"chart",
       {u"LEVEL.lvb|DESC.ini", 1, 1},
       {{"output", 'o', u"WAVES.svg", u"write to WAVES.svg (- for standard output); default: the input with .svg"}},
       RunChart,
       u"draw zombies per wave, stacked by type, with flag waves marked, as SVG"},
      {"lsp",
       {u"", 0, 0},
       {{"stdio", 0, u"", u"accepted for clients that ask for it; standard input and output are the only channel"}},
       RunLsp,
       u"serve editors as a language server on standard input and output"},
  };
  return kCommands;
}

namespace {

constexpr OptionSpec kHelpOption{"help", 'h', u"", u"show this help"};

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string OptionLabel(const OptionSpec& option) {
  std::u16string label =
      option.shortName ? u"-" + std::u16string(1, static_cast<char16_t>(option.shortName)) + u", " : u"    ";
  label += u"--" + Ascii(option.longName);
  if (!option.valueName.empty()) label += u"=" + std::u16string(option.valueName);
  return label;
}

// Lines of "LEFT  help", the help lined up in one column.
std::u16string Columns(const std::vector<std::pair<std::u16string, std::u16string_view>>& rows) {
  size_t width = 0;
  for (const auto& [left, help] : rows) width = std::max(width, left.size());
  std::u16string text;
  for (const auto& [left, help] : rows)
    text += left + std::u16string(width + 2 - left.size(), u' ') + std::u16string(help) + u"\n";
  return text;
}

std::u16string CommandLine(const CommandSpec& command) {
  std::u16string line = Ascii(command.name);
  if (!command.options.empty()) line += u" [OPTIONS]";
  if (!command.operands.name.empty()) line += u" " + std::u16string(command.operands.name);
  return line;
}

std::u16string GeneralHelp() {
  std::vector<std::pair<std::u16string, std::u16string_view>> rows;
  for (const CommandSpec& command : Commands()) {
    rows.emplace_back(u"  " + CommandLine(command), command.help);
    for (const OptionSpec& option : command.options) rows.emplace_back(u"      " + OptionLabel(option), option.help);
  }
  return u"usage: lvbtool COMMAND [OPTIONS] FILE...\n"
         u"       lvbtool COMMAND --help\n"
         u"\n"
         u"commands:\n" +
         Columns(rows) +
         u"\n"
         u"A FILE of - is standard input; -- ends the options. --version shows the version.\n"
         u"exit status: 0 success, 1 a fault in the input (or lint found something), 2 a usage error\n";
}

std::u16string CommandHelp(const CommandSpec& command) {
  std::vector<std::pair<std::u16string, std::u16string_view>> rows;
  for (const OptionSpec& option : command.options) rows.emplace_back(u"  " + OptionLabel(option), option.help);
  rows.emplace_back(u"  " + OptionLabel(kHelpOption), kHelpOption.help);
  return u"usage: lvbtool " + CommandLine(command) + u"\n" + std::u16string(command.help) + u"\n\noptions:\n" +
         Columns(rows);
}

struct HelpWanted {};
struct UsageProblem {
  std::u16string text;
};
using Parsed = std::variant<Invocation, HelpWanted, UsageProblem>;

const OptionSpec* FindLong(const CommandSpec& command, std::string_view name) {
  if (name == kHelpOption.longName) return &kHelpOption;
  for (const OptionSpec& option : command.options)
    if (option.longName == name) return &option;
  return nullptr;
}

const OptionSpec* FindShort(const CommandSpec& command, char letter) {
  if (letter == kHelpOption.shortName) return &kHelpOption;
  for (const OptionSpec& option : command.options)
    if (option.shortName && option.shortName == letter) return &option;
  return nullptr;
}

// The arguments after the command's name. A value is taken as it stands, so
// `-o --help` names a file "--help".
Parsed Parse(const CommandSpec& command, const std::vector<std::string>& args) {
  Invocation call;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      call.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg[1] == '-') {
      const size_t equals = arg.find('=');
      const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const OptionSpec* option = FindLong(command, name);
      if (!option) return UsageProblem{u"unknown option '--" + ShownPath(name) + u"' for " + Ascii(command.name)};
      if (option == &kHelpOption) return HelpWanted{};
      const std::u16string shown = u"--" + Ascii(option->longName);
      if (option->valueName.empty()) {
        if (equals != std::string::npos) return UsageProblem{u"option '" + shown + u"' takes no value"};
        call.options[std::string(option->longName)] = "";
      } else if (equals != std::string::npos) {
        call.options[std::string(option->longName)] = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        call.options[std::string(option->longName)] = args[++i];
      } else {
        return UsageProblem{u"option '" + shown + u"' needs a value (" + std::u16string(option->valueName) + u")"};
      }
      continue;
    }
    // One or more short options: -j, -oFILE, -o FILE.
    for (size_t at = 1; at < arg.size(); ++at) {
      const OptionSpec* option = FindShort(command, arg[at]);
      if (!option)
        return UsageProblem{u"unknown option '-" + ShownPath(std::string_view(&arg[at], 1)) + u"' for " +
                            Ascii(command.name)};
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
        return UsageProblem{u"option '-" + std::u16string(1, static_cast<char16_t>(option->shortName)) +
                            u"' needs a value (" + std::u16string(option->valueName) + u")"};
      }
      break;
    }
  }
  const size_t count = call.operands.size();
  const std::u16string what = command.operands.name.empty() ? u"argument" : std::u16string(command.operands.name);
  if (count < command.operands.min) return UsageProblem{Ascii(command.name) + u" needs " + what};
  if (count > command.operands.max) {
    if (command.operands.max == 0)
      return UsageProblem{Ascii(command.name) + u" takes no argument, but got '" + ShownPath(call.operands[0]) + u"'"};
    return UsageProblem{Ascii(command.name) + u" takes at most " +
                        DecimalText(static_cast<int64_t>(command.operands.max)) + u" " + what + u", but got " +
                        DecimalText(static_cast<int64_t>(count))};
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
  if (args.empty()) return UsageError(io, u"no command given");
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    if (args.size() > 1) {
      const CommandSpec* command = FindCommand(args[1]);
      if (!command) return UsageError(io, u"unknown command '" + ShownPath(args[1]) + u"'");
      io.out += ForPeople(io, CommandHelp(*command));
      return kExitOk;
    }
    io.out += ForPeople(io, GeneralHelp());
    return kExitOk;
  }
  if (first == "--version") {
    io.out += kVersionText;
    return kExitOk;
  }
  if (first.size() > 1 && first[0] == '-') return UsageError(io, u"unknown option '" + ShownPath(first) + u"'");
  const CommandSpec* command = FindCommand(first);
  if (!command) return UsageError(io, u"unknown command '" + ShownPath(first) + u"'");
  const Parsed parsed = Parse(*command, std::vector<std::string>(args.begin() + 1, args.end()));
  if (std::holds_alternative<HelpWanted>(parsed)) {
    io.out += ForPeople(io, CommandHelp(*command));
    return kExitOk;
  }
  if (const auto* problem = std::get_if<UsageProblem>(&parsed)) return UsageError(io, problem->text);
  return command->run(std::get<Invocation>(parsed), io);
}
