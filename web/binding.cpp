// The page's way into the core: what the commands do, with the file's bytes
// in and bytes, text and SVG out. Nothing here decides a rule of the format.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "compiled/level_reader.h"
#include "description/description_file.h"
#include "description/line_syntax.h"
#include "description/name_tables.h"
#include "description/read_description.h"
#include "lvbtool/file_commands.h"
#include "lvbtool/lsp/server.h"
#include "lvbtool/tool_io.h"
#include "report/chart.h"
#include "report/compile_fault.h"
#include "report/decompile.h"
#include "report/dump.h"
#include "report/file_kind.h"
#include "report/lint.h"
#include "report/misread_encoding.h"
#include "report/names.h"
#include "report/summary.h"
#include "text/cp936.h"
#include "text/unicode.h"

using emscripten::val;

namespace {

val Uint8Array(const uint8_t* data, size_t size) {
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(size, data));
}

val Summary(const CompiledLevel& level) {
  val lines = val::array();
  for (const SummaryLine& line : SummarizeLevel(level)) {
    val pair = val::array();
    pair.call<void>("push", line.label);
    pair.call<void>("push", line.value);
    lines.call<void>("push", pair);
  }
  return lines;
}

// The text as the description's reader sees it, one line after another with
// "\n" between: the line numbers of the findings count these lines.
std::u16string LinesOf(std::u16string_view units) {
  const std::u16string_view view(units);
  std::u16string text;
  text.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    if (line_syntax::IsLineEnd(units[i])) {
      i += line_syntax::LineEndLength(view, i) - 1;
      text += u'\n';
    } else {
      text += units[i];
    }
  }
  return text;
}

std::u16string DescriptionText(const DescriptionFile& file) { return LinesOf(file.Text()); }

const char* EncodingName(DescriptionFile::Encoding encoding) {
  switch (encoding) {
    case DescriptionFile::Encoding::kGbk:
      return "GBK";
    case DescriptionFile::Encoding::kUtf8:
      return "UTF-8";
    case DescriptionFile::Encoding::kUtf16LE:
      return "UTF-16LE";
    case DescriptionFile::Encoding::kUtf16BE:
      return "UTF-16BE";
  }
  return "";
}

// What compiling a description gives, stamped with `timeStamp` (seconds
// since 1970): the compiled level with its summary and chart, or the fault.
void Compile(const DescriptionFile& file, const std::string& fileName, double timeStamp, val& out) {
  DescribedLevel level;
  if (const auto failure = ReadDescription(file, level)) {
    const CompileFault fault = DescribeFailure(file, *failure);
    out.set("failure", fault.message);
    out.set("failureLine", fault.line ? val(*fault.line) : val::null());
    return;
  }
  // A number from the page is any double; only whole seconds a stamp can hold become one.
  const int64_t seconds = std::isfinite(timeStamp) ? static_cast<int64_t>(std::clamp(timeStamp, 0.0, 4294967295.0)) : 0;
  const auto compiled = CompiledFile(*level.document, [seconds] { return seconds; });
  if (!compiled) {
    out.set("failure", TooLargeMessage());
    out.set("failureLine", val::null());
    return;
  }
  out.set("level", Uint8Array(compiled->data(), compiled->size()));
  out.set("levelFileName", WithExtension(fileName, ".lvb"));
  out.set("summary", Summary(std::get<CompiledLevel>(ReadCompiledLevel(*compiled))));
  out.set("chart", ChartOfDescription(level));
}

// A description: its text, lint's findings, and what compiling it gives.
val OpenDescriptionFile(const std::string& bytes, const std::string& fileName, double timeStamp) {
  const DescriptionFile file = DescriptionFile::FromBytes(std::string_view(bytes));
  val out = val::object();
  out.set("encoding", EncodingName(file.GetEncoding()));
  out.set("text", DescriptionText(file));
  val findings = val::array();
  // A misread encoding is said alone, as `lvbtool lint` says it.
  const auto misread = MisreadEncoding(bytes, file);
  for (const LintFinding& f : misread ? std::vector<LintFinding>{*misread} : LintDescription(file)) {
    val finding = val::object();
    finding.set("line", f.line);
    finding.set("message", f.message);
    findings.call<void>("push", finding);
  }
  out.set("findings", findings);
  Compile(file, fileName, timeStamp, out);
  return out;
}

// Only what compiling gives: the editor has the text, and its findings come
// from the language server.
val CompileDescription(const std::string& bytes, const std::string& fileName, double timeStamp) {
  val out = val::object();
  Compile(DescriptionFile::FromBytes(std::string_view(bytes)), fileName, timeStamp, out);
  return out;
}

// The text of a description as the editor shows it, and how it is stored, so
// that saving writes it back the same way.
void TextInto(const std::string& bytes, const DescriptionFile& file, val& out) {
  out.set("encoding", EncodingName(file.GetEncoding()));
  const std::u16string units = file.Text();
  out.set("text", LinesOf(units));
  // Counted in the decoded text: in UTF-16 a line end is two units of two bytes.
  out.set("crlf", units.find(u"\r\n") != std::u16string::npos || units.find(u'\n') == std::u16string::npos);
  out.set("bom", bytes.substr(0, 3) == "\xEF\xBB\xBF");
}

val ReadText(const std::string& bytes) {
  val out = val::object();
  TextInto(bytes, DescriptionFile::FromBytes(std::string_view(bytes)), out);
  return out;
}

// The editor's text (lines joined by "\n") as the bytes of a description in
// `encoding`; text GBK cannot hold goes to UTF-8 with a byte-order mark.
val EncodeText(const std::u16string& text, const std::string& encoding, bool crlf, bool bom) {
  std::u16string lines;
  if (crlf) {
    lines.reserve(text.size() + text.size() / 16);
    for (const char16_t c : text) {
      if (c == u'\n') lines += u'\r';
      lines += c;
    }
  }
  const std::u16string& units = crlf ? lines : text;
  std::string bytes;
  std::string used = encoding;
  if (encoding == "GBK") {
    bytes = WideToAnsi(units);
    if (!FitsGbk(units, bytes)) {
      used = "UTF-8";
      bom = true;
    }
  }
  if (used == "UTF-8") {
    bytes = (bom ? "\xEF\xBB\xBF" : "") + EncodeUtf8(units);
  } else if (used == "UTF-16LE" || used == "UTF-16BE") {
    const bool little = used == "UTF-16LE";
    bytes.reserve(2 + 2 * units.size());
    for (const char16_t c : std::u16string(u"\uFEFF") + units) {
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      bytes += little ? lo : hi;
      bytes += little ? hi : lo;
    }
  }
  val out = val::object();
  out.set("bytes", Uint8Array(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  out.set("encoding", used);
  out.set("bom", bom);
  return out;
}

// The seconds of a ?timestamp= as `lvbtool compile --timestamp` takes them,
// else null.
val TimeStampFrom(const std::string& text) {
  const auto seconds = TimeStamp(text);
  return seconds ? val(static_cast<double>(*seconds)) : val::null();
}

// A file the page is given, taken as the tools take it: its kind ("level",
// "description" or "neither") and a description's text as ReadText gives it,
// the file read once.
val OpenText(const std::string& bytes, const std::string& fileName) {
  val out = val::object();
  if (ReadAsCompiledLevel(bytes, fileName)) {
    out.set("kind", "level");
    return out;
  }
  const DescriptionFile file = DescriptionFile::FromBytes(std::string_view(bytes));
  if (!HasSectionHeader(file)) {
    out.set("kind", "neither");
    return out;
  }
  out.set("kind", "description");
  TextInto(bytes, file, out);
  return out;
}

// The language server of `lvbtool lsp` without its framing: one message's
// body in, the bodies of its replies out.
class PageLanguageServer {
 public:
  val Handle(const std::string& body) {
    std::vector<std::string> out;
    server.Handle(body, out);
    val replies = val::array();
    for (const std::string& reply : out) replies.call<void>("push", reply);
    return replies;
  }

 private:
  LanguageServer server;
};

// A compiled level: its dump and chart, and the description it decompiles to.
val OpenLevel(const std::string& bytes, const std::string& fileName) {
  val out = val::object();
  auto read = ReadCompiledLevel(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (const auto* error = std::get_if<LevelReadError>(&read)) {
    out.set("failure", error->message + u"（字节 " + DecimalText(static_cast<int64_t>(error->offset)) + u"）");
    return out;
  }
  const CompiledLevel& level = std::get<CompiledLevel>(read);
  out.set("intact", level.Intact());
  if (!level.Intact()) out.set("damage", DamageSummary(level));
  out.set("dump", DumpText(level));
  out.set("summary", Summary(level));
  const auto chart = ChartOfLevel(level);
  out.set("chart", chart ? val(*chart) : val::null());
  // A damaged file is written as far as it reads, as `decompile --ignore-checksum` does.
  auto written = WriteDescription(level, level.Intact() ? Recovery::kExact : Recovery::kAsFarAsItReads);
  if (const auto* problem = std::get_if<std::u16string>(&written)) {
    out.set("decompileFailure", u"无法写成描述文件：" + *problem);
  } else {
    const WrittenDescription& description = std::get<WrittenDescription>(written);
    out.set("description",
            Uint8Array(reinterpret_cast<const uint8_t*>(description.bytes.data()), description.bytes.size()));
    out.set("descriptionFileName", WithExtension(fileName, ".ini"));
    out.set("descriptionIsUtf8", description.utf8);
  }
  return out;
}

// Whether the page shows the file as a compiled level (else as a description),
// as `lvbtool chart` decides.
bool IsCompiledLevel(const std::string& bytes, const std::string& fileName) {
  return ReadAsCompiledLevel(bytes, fileName);
}

// Every name a description may use, by kind as `lvbtool names` lists them:
// each id with its names, the canonical one first.
val Names() {
  val kinds = val::array();
  for (const NameKind& kind : NameKinds()) {
    val rows = val::array();
    for (const IdNames& id : NamesById(*kind.table)) {
      val names = val::array();
      for (const std::string_view name : id.names) names.call<void>("push", AnsiToWide(name));
      val entry = val::object();
      entry.set("id", id.id);
      entry.set("names", names);
      rows.call<void>("push", entry);
    }
    val group = val::object();
    group.set("kind", std::u16string(kind.title));
    group.set("rows", rows);
    kinds.call<void>("push", group);
  }
  return kinds;
}

}  // namespace

EMSCRIPTEN_BINDINGS(diy2lvb) {
  emscripten::function("isCompiledLevel", &IsCompiledLevel);
  emscripten::function("openDescription", &OpenDescriptionFile);
  emscripten::function("openLevel", &OpenLevel);
  emscripten::function("compileDescription", &CompileDescription);
  emscripten::function("readText", &ReadText);
  emscripten::function("encodeText", &EncodeText);
  emscripten::function("openText", &OpenText);
  emscripten::function("timeStampFrom", &TimeStampFrom);
  emscripten::class_<PageLanguageServer>("LanguageServer")
      .constructor<>()
      .function("handle", &PageLanguageServer::Handle);
  emscripten::function("names", &Names);
}
