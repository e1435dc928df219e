// The language server on generated levels up to the largest: how long an
// open, a change, the outline, a completion and a hover take in-process, and
// the peak memory after each size (sizes grow, so each peak is its own).
#include <sys/resource.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/level_generator.h"
#include "report/json.h"
#include "lvbtool/lsp/server.h"
#include "platform/heap.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long PeakMebibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

std::string Request(int id, const char* method, Json params) {
  return Json::Object({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}).Serialize();
}

}  // namespace

// A request whose params hold this many members: each read in constant time.
void ManyMembers(int members) {
  std::string params = R"({"textDocument":{"uri":"file:///none.ini"},"position":{"line":0,"character":0})";
  for (int i = 0; i < members; ++i) params += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
  const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":)" + params + "}}";
  LanguageServer server;
  std::vector<std::string> out;
  server.Handle(Request(0, "initialize", Json::Object({{"capabilities", Json::Object()}})), out);
  const double time = Seconds([&] { server.Handle(body, out); });
  std::printf("a request of %d members (%.1f MB): answered in %.3f s\n", members, body.size() / 1e6, time);
}

// Memory the process holds now (not its peak).
long ResidentMebibytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4096 / (1024 * 1024);
}

std::string Notification(const char* method, Json params) {
  return Json::Object({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}).Serialize();
}

// A change of one character at `line`, `character` (the row digit of a zombie).
std::string OneCharacter(int version, size_t line, int character, const char* text) {
  Json change =
      Json::Object({{"range", Json::Object({{"start", Json::Object({{"line", line}, {"character", character}})},
                                            {"end", Json::Object({{"line", line}, {"character", character + 1}})}})},
                    {"text", text}});
  Json changes = Json::Array();
  changes.Push(std::move(change));
  return Notification("textDocument/didChange",
                      Json::Object({{"textDocument", Json::Object({{"uri", "file:///edit.ini"}, {"version", version}})},
                                    {"contentChanges", std::move(changes)}}));
}

// Editing as a client with incremental sync does: one key and its
// diagnostics; ten keys taken before the server reads on (one check); a
// thousand keys never settled, and the memory they leave.
void Editing(int waves, int zombies) {
  const std::string text = EncodeUtf8(AnsiToWide(GenerateLevel(waves, zombies)));
  LanguageServer server;
  std::vector<std::string> out;
  server.Handle(Request(0, "initialize", Json::Object({{"capabilities", Json::Object()}})), out);
  server.Handle(
      Notification("textDocument/didOpen",
                   Json::Object({{"textDocument",
                                  Json::Object({{"uri", "file:///edit.ini"}, {"version", 1}, {"text", text}})}})),
      out);
  out.clear();
  // A row key in the middle of the waves: "第W波僵尸Z行数=R" has its digit at the end.
  const size_t line = 9 + static_cast<size_t>(waves) * static_cast<size_t>(zombies);
  const auto rowColumn = [&] {
    size_t start = 0;
    for (size_t l = 0; l < line; ++l) start = text.find('\n', start) + 1;
    const std::string_view row(text.data() + start, text.find('\r', start) - start);
    return static_cast<int>(DecodeUtf8Lenient(row).size()) - 1;
  }();
  int version = 1;
  const double key = Seconds([&] { server.Handle(OneCharacter(++version, line, rowColumn, "1"), out); });
  const size_t published = out.size();
  const size_t checksBefore = server.Checks();
  const double burst = Seconds([&] {
    std::string error;
    for (int i = 0; i < 10; ++i)
      server.Take(Json::Parse(OneCharacter(++version, line, rowColumn, i % 2 ? "2" : "3"), &error), error, out);
    server.Settle(out);
  });
  const size_t burstChecks = server.Checks() - checksBefore;
  const long settled = ResidentMebibytes();
  const double thousand = Seconds([&] {
    std::string error;
    for (int i = 0; i < 1000; ++i)
      server.Take(Json::Parse(OneCharacter(++version, line, rowColumn, i % 2 ? "2" : "3"), &error), error, out);
  });
  const long unsettled = ResidentMebibytes();
  std::printf(
      "%4dx%-5d %6.1f MB: a key to its diagnostics %.3f s (%zu published); 10 keys at once %.3f s, %zu check; "
      "1000 keys unchecked %.3f s; resident %ld MiB settled, %ld MiB after them\n",
      waves, zombies, text.size() / 1e6, key, published, burst, burstChecks, thousand, settled, unsettled);
}

// A million sections of one name: a million findings, of which a few thousand are sent.
void MillionFindings() {
  std::string text = "[文件信息]\n";
  for (int i = 0; i < 1000000; ++i) text += "[甲]\n";
  LanguageServer server;
  std::vector<std::string> out;
  server.Handle(Request(0, "initialize", Json::Object({{"capabilities", Json::Object()}})), out);
  const std::string open = Notification(
      "textDocument/didOpen",
      Json::Object({{"textDocument", Json::Object({{"uri", "file:///many.ini"}, {"version", 1}, {"text", text}})}}));
  const double time = Seconds([&] { server.Handle(open, out); });
  size_t sent = 0;
  for (const std::string& body : out) sent += body.size();
  std::printf("a million findings (%.1f MB): checked in %.3f s, %.2f MB sent, peak %ld MiB\n", text.size() / 1e6, time,
              sent / 1e6, PeakMebibytes());
}

int main(int argc, char** argv) {
  KeepFreedMemoryForReuse();  // as `lvbtool lsp` does
  if (argc > 2) {
    for (int i = 0; i < 20; ++i) Editing(std::atoi(argv[1]), std::atoi(argv[2]));
    return 0;
  }
  MillionFindings();
  ManyMembers(200000);
  Editing(9999, 10);
  Editing(9999, 100);
  std::printf("%-10s %9s %8s %8s %8s %8s %8s %8s %9s\n", "level", "lines", "MB", "open s", "change s", "outline s",
              "complete", "hover s", "peak MiB");
  for (const auto& [waves, zombies] : std::vector<std::pair<int, int>>{{100, 100}, {1000, 100}, {9999, 100}}) {
    const std::string text = EncodeUtf8(AnsiToWide(GenerateLevel(waves, zombies)));
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    const Json document = Json::Object({{"uri", "file:///bench.ini"}});
    const auto at = [&](size_t line, int character) {
      return Json::Object(
          {{"textDocument", document}, {"position", Json::Object({{"line", line}, {"character", character}})}});
    };
    LanguageServer server;
    std::vector<std::string> out;
    server.Handle(Request(1, "initialize", Json::Object({{"capabilities", Json::Object()}})), out);
    const std::string open =
        Json::Object({{"jsonrpc", "2.0"},
                      {"method", "textDocument/didOpen"},
                      {"params",
                       Json::Object({{"textDocument",
                                      Json::Object({{"uri", "file:///bench.ini"}, {"version", 1}, {"text", text}})}})}})
            .Serialize();
    Json changes = Json::Array();
    changes.Push(Json::Object({{"text", text}}));
    const std::string change =
        Json::Object(
            {{"jsonrpc", "2.0"},
             {"method", "textDocument/didChange"},
             {"params", Json::Object({{"textDocument", Json::Object({{"uri", "file:///bench.ini"}, {"version", 2}})},
                                      {"contentChanges", changes}})}})
            .Serialize();
    const double openTime = Seconds([&] { server.Handle(open, out); });
    const double changeTime = Seconds([&] { server.Handle(change, out); });
    const double outlineTime = Seconds([&] {
      server.Handle(Request(2, "textDocument/documentSymbol", Json::Object({{"textDocument", document}})), out);
    });
    // At the last zombie's row key: the keys that come next; the hover on the
    // type key above it.
    const size_t lastRow = lines - 3;
    const double completeTime =
        Seconds([&] { server.Handle(Request(3, "textDocument/completion", at(lastRow, 0)), out); });
    const double hoverTime = Seconds([&] { server.Handle(Request(4, "textDocument/hover", at(lastRow - 1, 1)), out); });
    std::printf("%4dx%-5d %9zu %8.1f %8.3f %8.3f %9.3f %8.3f %8.3f %9ld\n", waves, zombies, lines, text.size() / 1e6,
                openTime, changeTime, outlineTime, completeTime, hoverTime, PeakMebibytes());
  }
}
