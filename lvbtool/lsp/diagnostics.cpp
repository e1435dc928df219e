#include "lvbtool/lsp/diagnostics.h"

#include <algorithm>

#include "description/format_rules.h"
#include "report/lint.h"
#include "lvbtool/lsp/protocol.h"
#include "text/cp936.h"

namespace {

ByteSpan SpanOf(const OpenDescription& d, size_t line, LintTarget target, int32_t item) {
  const DescriptionLine& parts = d.Parts(line);
  switch (target) {
    case LintTarget::kFile:
    case LintTarget::kLine:
      return parts.content;
    case LintTarget::kSectionName:
    case LintTarget::kKey:
      return parts.kind == DescriptionLine::Kind::kBlank ? parts.content : parts.name;
    case LintTarget::kValue:
      // An empty value has nothing to mark: its key stands for it.
      return parts.value.Empty() ? parts.name : parts.value;
    case LintTarget::kValueItem: {
      const auto items = ValueItems(d.Line(line), parts.value);
      if (item < 0 || static_cast<size_t>(item) >= items.size()) return parts.value;
      return items[static_cast<size_t>(item)];
    }
  }
  return parts.content;
}

// U+FFFD in UTF-8: what an editor shows for bytes it could not decode.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::vector<PlacedFinding> PlaceFindings(const OpenDescription& d, size_t keep, size_t& unlisted) {
  std::vector<PlacedFinding> placed;
  unlisted = 0;
  // Text that the compiler would misread, or that the editor could not
  // decode, is said first and alone: every other finding would come from the
  // misreading. A UTF-8 file opened as GBK shows both: the first is the one.
  const std::string& text = d.Document().Text();
  if (const size_t at = text.find(kReplacement); at != std::string::npos && !d.Misread()) {
    size_t line = 0;
    while (line + 1 < d.LineCount() && d.Line(line + 1).data() - text.data() <= static_cast<std::ptrdiff_t>(at)) ++line;
    const size_t column = at - static_cast<size_t>(d.Line(line).data() - text.data());
    placed.push_back({line,
                      {column, column + kReplacement.size()},
                      LintKind::kWrongEncoding,
                      lsp::kSeverityWarning,
                      u"文本里有无法解码的字符（U+FFFD）：这个文件多半是 GBK 编码，却没有按 GBK 打开。"
                      u"请用 GBK 编码重新打开它，否则保存时这些字符就丢了",
                      {}});
    return placed;
  }
  const size_t lastLine = d.LineCount() - 1;
  size_t dropped = 0;
  const std::vector<LintFinding> findings =
      d.Misread() ? std::vector<LintFinding>{*d.Misread()} : LintDescription(d.File(), keep, dropped);
  unlisted = dropped;
  for (const LintFinding& f : findings) {
    if (placed.size() >= keep) {
      ++unlisted;
      continue;
    }
    const LintTarget target = f.line == 0 ? LintTarget::kFile : f.target;
    const size_t line = f.line == 0 ? 0 : std::min<size_t>(f.line - 1, lastLine);
    // What stops a compile is an error, the rest a warning.
    const int severity = f.stopsCompile ? lsp::kSeverityError : lsp::kSeverityWarning;
    placed.push_back({line, SpanOf(d, line, target, f.item), f.kind, severity, f.message, f.suggestion, f.line == 0});
  }
  return placed;
}

Json FileDiagnostic(int severity, std::u16string_view message) {
  const Json start = Json::Object({{"line", 0}, {"character", 0}});
  return Json::Object({{"range", Json::Object({{"start", start}, {"end", start}})},
                       {"severity", severity},
                       {"source", "lvbtool"},
                       {"message", Json(message)}});
}

Json UnlistedDiagnostic(size_t count, size_t listed) {
  return FileDiagnostic(lsp::kSeverityInformation, u"还有 " + AnsiToWide(std::to_string(count)) +
                                                       u" 个问题没有列出（只列出前 " +
                                                       AnsiToWide(std::to_string(listed)) +
                                                       u" 个）：先改正上面这些，或者用 lvbtool "
                                                       u"lint 看全部");
}

namespace {

// What the compiler never reads: the editor fades it.
bool Unread(LintKind kind) {
  switch (kind) {
    case LintKind::kEntryBeforeSections:
    case LintKind::kRepeatedSection:
    case LintKind::kUnknownSection:
    case LintKind::kRepeatedKey:
    case LintKind::kUnknownKey:
    case LintKind::kKeyOfAnotherSection:
    case LintKind::kZombieNotRead:
    case LintKind::kWavesPastCount:
    case LintKind::kSlotsPastLast:
      return true;
    default:
      return false;
  }
}

constexpr int kTagUnnecessary = 1;

}  // namespace

Json DiagnosticJson(const OpenDescription& d, const PlacedFinding& f, const std::string& uri,
                    PositionEncoding encoding) {
  Json diagnostic = Json::Object({{"range", RangeJson(d.Document(), f.line, f.span, encoding)},
                                  {"severity", f.severity},
                                  {"source", "lvbtool"},
                                  {"message", Json(std::u16string_view(f.message))}});
  if (Unread(f.kind)) diagnostic.Set("tags", Json::Array()).Push(kTagUnnecessary);
  // A name the tool does not know, for a client that marks such names (the page colours them).
  if (!f.suggestion.empty())
    diagnostic.Set("data", Json::Object({{"nearestName", Json(std::u16string_view(f.suggestion))}}));
  if (f.kind == LintKind::kRepeatedKey) {
    if (const auto first = FirstOfRepeatedKey(d, f.line)) {
      const Json location =
          Json::Object({{"uri", uri}, {"range", RangeJson(d.Document(), *first, d.Parts(*first).name, encoding)}});
      diagnostic.Set("relatedInformation", Json::Array())
          .Push(Json::Object(
              {{"location", location}, {"message", Json(std::u16string_view(u"第一次出现在这里：这一行的值有效"))}}));
    }
  }
  return diagnostic;
}
