#include "lvbtool/commands.h"

#include "description/read_description.h"
#include "lvbtool/dump.h"
#include "compiled/level_reader.h"
#include "text/cp936.h"
#include "lvbtool/decompile.h"
#include "lvbtool/lint.h"
#include "text/unicode.h"
#include "platform/output_file.h"
#include "platform/read_file.h"

namespace {

constexpr std::u16string_view kUsage =
    u"usage: lvbtool COMMAND [OPTIONS] FILE\n"
    u"\n"
    u"commands:\n"
    u"  compile DESC.ini [-o OUT.lvb] [--timestamp SECONDS]\n"
    u"                 compile a description, as diy2lvb does, without prompts;\n"
    u"                 OUT defaults to DESC with the extension .lvb. The time stamp\n"
    u"                 is SECONDS, else SOURCE_DATE_EPOCH when set, else now.\n"
    u"  dump LEVEL.lvb [--json]\n"
    u"                 show everything a compiled level holds, and whether its\n"
    u"                 checksum is right\n"
    u"  decompile LEVEL.lvb [-o DESC.ini]\n"
    u"                 write a description that compiles back to the same level;\n"
    u"                 DESC defaults to LEVEL with the extension .ini\n"
    u"  lint DESC.ini  list what the compiler would ignore or misread\n"
    u"\n"
    u"options: --help, --version\n"
    u"exit status: 0 success, 1 a fault in the input (or lint found something), 2 a usage error\n";

constexpr std::string_view kVersionText = "lvbtool 1.0 (compiled level version 0.16j)\n";

class Command {
 public:
  Command(const std::vector<std::string>& a, ToolIo& i) : args(a), io(i) {}

  int Run() {
    if (args.empty()) return Usage(u"no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
      io.out += Text(kUsage);
      return kExitOk;
    }
    if (command == "--version") {
      io.out += kVersionText;
      return kExitOk;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    for (const std::string& a : rest) {
      if (a == "--help" || a == "-h") {
        io.out += Text(kUsage);
        return kExitOk;
      }
    }
    if (command == "compile") return Compile(rest);
    if (command == "dump") return Dump(rest);
    if (command == "decompile") return Decompile(rest);
    if (command == "lint") return Lint(rest);
    return Usage(u"unknown command '" + Bytes(command) + u"'");
  }

 private:
  // Text for people, in the terminal's encoding.
  std::string Text(std::u16string_view text) const { return io.gbkTerminal ? WideToAnsi(text) : EncodeUtf8(text); }
  // A path or other argument, shown as given.
  static std::u16string Bytes(std::string_view bytes) { return AnsiToWide(bytes); }

  int Usage(std::u16string_view problem) {
    io.err += Text(u"lvbtool: " + std::u16string(problem) + u"\n" + std::u16string(kUsage));
    return kExitUsage;
  }
  int Fault(const std::string& file, std::optional<uint32_t> line, std::u16string_view message) {
    std::u16string where = Bytes(file) + u":";
    if (line) where += DecimalText(*line) + u":";
    io.err += Text(where + u" " + std::u16string(message) + u"\n");
    return kExitFault;
  }

  // FILE, then options; each option in `withValue` takes the next argument.
  struct Parsed {
    std::string file;
    std::optional<std::string> output, timestamp;
    bool json = false;
  };
  std::optional<Parsed> Parse(const std::vector<std::string>& rest, bool output, bool timestamp, bool json) {
    Parsed p;
    for (size_t i = 0; i < rest.size(); ++i) {
      const std::string& a = rest[i];
      if (output && (a == "-o" || a == "--output")) {
        if (++i == rest.size()) return Usage(u"-o needs a file name"), std::nullopt;
        p.output = rest[i];
      } else if (timestamp && a == "--timestamp") {
        if (++i == rest.size()) return Usage(u"--timestamp needs a number of seconds"), std::nullopt;
        p.timestamp = rest[i];
      } else if (json && a == "--json") {
        p.json = true;
      } else if (a.size() > 1 && a[0] == '-') {
        return Usage(u"unknown option '" + Bytes(a) + u"'"), std::nullopt;
      } else if (!p.file.empty()) {
        return Usage(u"more than one file given"), std::nullopt;
      } else {
        p.file = a;
      }
    }
    if (p.file.empty()) return Usage(u"no file given"), std::nullopt;
    return p;
  }

  static std::string WithExtension(const std::string& path, std::string_view extension) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? path.substr(0, dot) : path) + std::string(extension);
  }

  static std::optional<int64_t> Seconds(const std::string& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return value;
  }

  int Compile(const std::vector<std::string>& rest) {
    const auto p = Parse(rest, true, true, false);
    if (!p) return kExitUsage;
    Clock clock = io.clock;
    if (const auto& text = p->timestamp ? p->timestamp : io.sourceDateEpoch) {
      const auto seconds = Seconds(*text);
      if (!seconds)
        return Usage((p->timestamp ? u"--timestamp" : u"SOURCE_DATE_EPOCH") + std::u16string(u" is not a number of seconds"));
      clock = [s = *seconds] { return s; };
    }
    auto bytes = ReadRegularFile(p->file);
    if (!bytes) return Fault(p->file, std::nullopt, u"无法读取这个文件");
    const DescriptionFile file = DescriptionFile::FromBytes(std::move(*bytes));
    DescribedLevel run;
    if (const auto failure = ReadDescription(file, run)) {
      std::string_view message = failure->message;
      if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
      return Fault(p->file, file.LineOf(failure->section, failure->key),
                   AnsiToWide(message) + u"（[" + AnsiToWide(failure->section) + u"] " + AnsiToWide(failure->key) + u"）");
    }
    const std::string output = p->output ? *p->output : WithExtension(p->file, ".lvb");
    if (const auto failure = ::Compile(*run.document, output, clock)) {
      if (failure->kind == CompileFailure::Kind::kTooLarge)
        return Fault(p->file, std::nullopt, u"编译后的关卡文件超过 256 MiB，无法写入");
      return Fault(output, std::nullopt, u"无法写入：" + AnsiToWide(failure->reason));
    }
    return kExitOk;
  }

  std::optional<CompiledLevel> ReadLevel(const std::string& path) {
    auto bytes = ReadRegularFile(path);
    if (!bytes) {
      Fault(path, std::nullopt, u"无法读取这个文件");
      return std::nullopt;
    }
    const std::string_view view = bytes->View();
    auto result = ReadCompiledLevel(std::vector<uint8_t>(view.begin(), view.end()));
    if (auto* error = std::get_if<LevelReadError>(&result)) {
      Fault(path, std::nullopt, error->message + u"（字节 " + DecimalText(static_cast<int64_t>(error->offset)) + u"）");
      return std::nullopt;
    }
    return std::get<CompiledLevel>(std::move(result));
  }

  int Dump(const std::vector<std::string>& rest) {
    const auto p = Parse(rest, false, false, true);
    if (!p) return kExitUsage;
    const auto level = ReadLevel(p->file);
    if (!level) return kExitFault;
    io.out += p->json ? DumpJson(*level) : Text(DumpText(*level));
    return kExitOk;
  }

  int Decompile(const std::vector<std::string>& rest) {
    const auto p = Parse(rest, true, false, false);
    if (!p) return kExitUsage;
    const auto level = ReadLevel(p->file);
    if (!level) return kExitFault;
    auto written = WriteDescription(*level);
    if (auto* problem = std::get_if<std::u16string>(&written))
      return Fault(p->file, std::nullopt, u"无法写成描述文件：" + *problem);
    const WrittenDescription& description = std::get<WrittenDescription>(written);
    const std::string output = p->output ? *p->output : WithExtension(p->file, ".ini");
    if (auto error = WriteWholeFile(output, reinterpret_cast<const uint8_t*>(description.bytes.data()),
                                    description.bytes.size()))
      return Fault(output, std::nullopt, u"无法写入：" + AnsiToWide(*error));
    if (description.utf8)
      io.err += Text(Bytes(output) + u": 文本中有 GBK 没有的字符，描述文件按 UTF-8（带 BOM）写出\n");
    return kExitOk;
  }

  int Lint(const std::vector<std::string>& rest) {
    const auto p = Parse(rest, false, false, false);
    if (!p) return kExitUsage;
    auto bytes = ReadRegularFile(p->file);
    if (!bytes) return Fault(p->file, std::nullopt, u"无法读取这个文件");
    const auto findings = LintDescription(DescriptionFile::FromBytes(std::move(*bytes)));
    for (const LintFinding& f : findings) {
      std::u16string where = Bytes(p->file) + u":";
      if (f.line) where += DecimalText(f.line) + u":";
      io.err += Text(where + u" " + f.message + u"\n");
    }
    io.out += Text(DecimalText(static_cast<int64_t>(findings.size())) + u" 处发现\n");
    return findings.empty() ? kExitOk : kExitFault;
  }

  const std::vector<std::string>& args;
  ToolIo& io;
};

}  // namespace

int RunLvbtool(const std::vector<std::string>& args, ToolIo& io) { return Command(args, io).Run(); }
