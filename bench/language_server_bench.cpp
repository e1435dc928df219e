// The language server on generated levels up to the largest: how long an
// open, a change, the outline, a completion and a hover take in-process, and
// the peak memory after each size (sizes grow, so each peak is its own).
#include <sys/resource.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/level_generator.h"
#include "report/json.h"
#include "lvbtool/lsp/server.h"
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

int main() {
  ManyMembers(200000);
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
