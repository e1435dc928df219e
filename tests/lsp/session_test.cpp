// Replays recorded sessions against the language server. A session file holds
//   >>> a message the client sends (JSON, may run over several lines)
//   !!! bytes sent as they stand, with \r \n \\ escapes (no framing added)
//   <<< a message the server must send next: every member it names must be
//       there with that value (objects may hold more; arrays match item by
//       item, and a last item "..." lets more follow)
//   ~~~ the client waits here until the server has sent every message
//       expected above, then sends the rest (without one, all the input is
//       there at once, and the server checks only the newest text)
//   === exit N   the status the server must end with
// Lines starting with # are comments. Every message the server sends must be
// expected, in order.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "report/json.h"
#include "lvbtool/lsp/message_reader.h"
#include "process.h"

namespace {

struct Session {
  std::vector<std::string> stages{""};  // the input, in the pieces sent between waits
  std::vector<size_t> awaited;          // per wait: how many messages came before it
  std::vector<Json> expected;
  std::vector<std::string> expectedText;
  int exitCode = 0;
};

std::string Unescaped(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      out += raw[i];
      continue;
    }
    const char e = raw[++i];
    out += e == 'r' ? '\r' : e == 'n' ? '\n' : e;
  }
  return out;
}

Session ReadSession(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Session s;
  std::string line, kind, block;
  const auto finish = [&] {
    if (kind.empty()) return;
    if (kind == ">>>") {
      s.stages.back() += "Content-Length: " + std::to_string(block.size()) + "\r\n\r\n" + block;
    } else if (kind == "<<<") {
      std::string error;
      auto json = Json::Parse(block, &error);
      if (!json) ADD_FAILURE() << path << ": expected message is not JSON (" << error << "): " << block;
      s.expected.push_back(json ? *json : Json());
      s.expectedText.push_back(block);
    }
    kind.clear();
    block.clear();
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string marker = line.substr(0, 3);
    if (marker == ">>>" || marker == "<<<" || marker == "!!!" || marker == "===" || marker == "~~~" ||
        line.rfind('#', 0) == 0)
      finish();
    if (line.rfind('#', 0) == 0) continue;
    if (marker == "~~~") {
      s.awaited.push_back(s.expected.size());
      s.stages.emplace_back();
    } else if (marker == "!!!") {
      s.stages.back() += Unescaped(line.substr(line.size() > 3 && line[3] == ' ' ? 4 : 3));
    } else if (marker == "===") {
      s.exitCode = std::stoi(line.substr(line.find("exit") + 4));
    } else if (marker == ">>>" || marker == "<<<") {
      kind = marker;
      block = line.substr(3);
    } else if (!kind.empty()) {
      block += "\n" + line;
    }
  }
  finish();
  return s;
}

// Where `actual` differs from the pattern, else empty.
std::string Mismatch(const Json& pattern, const Json& actual, const std::string& where) {
  if (pattern.IsObject()) {
    if (!actual.IsObject()) return where + ": not an object";
    for (const std::string& name : pattern.Names()) {
      const Json* a = actual.Get(name);
      if (!a) return where + "." + name + ": missing";
      if (auto m = Mismatch(*pattern.Get(name), *a, where + "." + name); !m.empty()) return m;
    }
    return "";
  }
  if (pattern.IsArray()) {
    if (!actual.IsArray()) return where + ": not an array";
    const auto& items = pattern.Items();
    const bool open = !items.empty() && items.back() == Json("...");
    const size_t count = items.size() - (open ? 1 : 0);
    if (open ? actual.Items().size() < count : actual.Items().size() != count)
      return where + ": " + std::to_string(actual.Items().size()) + " items, expected " + (open ? "at least " : "") +
             std::to_string(count);
    for (size_t i = 0; i < count; ++i)
      if (auto m = Mismatch(pattern.Items()[i], actual.Items()[i], where + "[" + std::to_string(i) + "]"); !m.empty())
        return m;
    return "";
  }
  return pattern == actual ? "" : where + ": " + actual.Serialize() + ", expected " + pattern.Serialize();
}

std::vector<std::string> SessionFiles() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(LSP_SESSIONS))
    if (e.path().extension() == ".session") files.push_back(e.path().stem().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The Linux build, and lvbtool.exe under Wine: its standard streams must not
// translate line ends, or every Content-Length would be wrong.
enum class Build { kLinux, kWindows };

class SessionTest : public testing::TestWithParam<std::tuple<std::string, Build>> {};

TEST_P(SessionTest, Replays) {
  const auto& [name, build] = GetParam();
  const bool windows = build == Build::kWindows;
  if (windows && (std::string(DIY2LVB_WINE).empty() || !std::filesystem::exists(LVBTOOL_WINDOWS_EXE)))
    GTEST_SKIP() << "Wine or " LVBTOOL_WINDOWS_EXE " (make windows) is missing: the Windows replays are skipped";
  const Session session = ReadSession(std::string(LSP_SESSIONS) + "/" + name + ".session");
  const auto ready = [&](const std::string& output, size_t stage) {
    MessageReader counter;
    counter.Feed(output);
    size_t messages = 0;
    while (counter.Next()) ++messages;
    return messages >= session.awaited[stage];
  };
  const ProcessResult result = windows ? RunProcessInStages({DIY2LVB_WINE, LVBTOOL_WINDOWS_EXE, "lsp"}, session.stages,
                                                            ready, {"WINEDEBUG=-all"})
                                       : RunProcessInStages({LVBTOOL, "lsp"}, session.stages, ready);
  EXPECT_EQ(result.exitCode, session.exitCode);
  MessageReader reader;
  reader.Feed(result.output);
  std::vector<Json> actual;
  while (auto event = reader.Next()) {
    ASSERT_EQ(event->kind, MessageReader::Event::Kind::kMessage) << event->why;
    auto json = Json::Parse(event->body);
    ASSERT_TRUE(json) << "not JSON: " << event->body;
    actual.push_back(*json);
  }
  EXPECT_EQ(reader.Held(), 0u) << "output ends inside a message";
  for (size_t i = 0; i < std::max(actual.size(), session.expected.size()); ++i) {
    if (i >= actual.size()) {
      ADD_FAILURE() << "message " << i + 1 << " never came: " << session.expectedText[i];
    } else if (i >= session.expected.size()) {
      ADD_FAILURE() << "message " << i + 1 << " was not expected: " << actual[i].Serialize();
    } else if (const auto m = Mismatch(session.expected[i], actual[i], "$"); !m.empty()) {
      ADD_FAILURE() << "message " << i + 1 << " " << m << "\n  got: " << actual[i].Serialize();
    }
  }
}

// A million findings: a few thousand are kept and sent, with one that says
// how many more, and the server stays within 200 MB (it took 3.6 GB).
TEST(LanguageServerBoundsTest, AMillionFindingsStayUnder200MB) {
  std::string text = "[文件信息]\\n";
  for (int i = 0; i < 1000000; ++i) text += "[x]\\n";
  const auto framed = [](const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const std::string input =
      framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") +
      framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///m.ini",)"
             R"("version":1,"text":")" +
             text + R"("}}})") +
      framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") + framed(R"({"jsonrpc":"2.0","method":"exit"})");
  const ProcessResult result = RunProcess({LVBTOOL, "lsp"}, input, "");
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_LT(usage.ru_maxrss, 200 * 1024) << "KiB at the peak";
  MessageReader reader;
  reader.Feed(result.output);
  std::optional<Json> published;
  while (auto event = reader.Next())
    if (auto json = Json::Parse(event->body); json && json->Get("method")) published = std::move(json);
  ASSERT_TRUE(published);
  const auto& diagnostics = published->At({"params", "diagnostics"})->Items();
  ASSERT_EQ(diagnostics.size(), 2001u);
  EXPECT_NE(diagnostics.back().Get("message")->String()->find("998006"), std::string::npos)
      << diagnostics.back().Serialize();
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionTest,
                         testing::Combine(testing::ValuesIn(SessionFiles()),
                                          testing::Values(Build::kLinux, Build::kWindows)),
                         [](const testing::TestParamInfo<std::tuple<std::string, Build>>& param) {
                           std::string name = std::get<0>(param.param);
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name + (std::get<1>(param.param) == Build::kWindows ? "_WindowsUnderWine" : "_Linux");
                         });

}  // namespace
