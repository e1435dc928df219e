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
#include "report/chart.h"
#include "report/compile_fault.h"
#include "report/decompile.h"
#include "report/dump.h"
#include "report/file_kind.h"
#include "report/lint.h"
#include "report/names.h"
#include "report/summary.h"
#include "lvbtool/tool_io.h"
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
std::u16string DescriptionText(const DescriptionFile& file) {
  const std::u16string units = file.Text();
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

// A description: its text, lint's findings, and what compiling it gives,
// stamped with `timeStamp` (seconds since 1970).
val OpenDescription(const std::string& bytes, const std::string& fileName, double timeStamp) {
  const DescriptionFile file = DescriptionFile::FromBytes(std::string_view(bytes));
  val out = val::object();
  out.set("encoding", EncodingName(file.GetEncoding()));
  out.set("text", DescriptionText(file));
  val findings = val::array();
  for (const LintFinding& f : LintDescription(file)) {
    val finding = val::object();
    finding.set("line", f.line);
    finding.set("message", f.message);
    findings.call<void>("push", finding);
  }
  out.set("findings", findings);

  DescribedLevel level;
  if (const auto failure = ReadDescription(file, level)) {
    const CompileFault fault = DescribeFailure(file, *failure);
    out.set("failure", fault.message);
    out.set("failureLine", fault.line ? val(*fault.line) : val::null());
    return out;
  }
  // A number from the page is any double; only whole seconds a stamp can hold become one.
  const int64_t seconds = std::isfinite(timeStamp) ? static_cast<int64_t>(std::clamp(timeStamp, 0.0, 4294967295.0)) : 0;
  const auto compiled = CompiledFile(*level.document, [seconds] { return seconds; });
  if (!compiled) {
    out.set("failure", TooLargeMessage());
    out.set("failureLine", val::null());
    return out;
  }
  out.set("level", Uint8Array(compiled->data(), compiled->size()));
  out.set("levelFileName", WithExtension(fileName, ".lvb"));
  out.set("summary", Summary(std::get<CompiledLevel>(ReadCompiledLevel(*compiled))));
  out.set("chart", ChartOfDescription(level));
  return out;
}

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
  emscripten::function("openDescription", &OpenDescription);
  emscripten::function("openLevel", &OpenLevel);
  emscripten::function("names", &Names);
}
