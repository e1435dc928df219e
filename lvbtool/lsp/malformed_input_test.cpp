// Bad input from a client, case by case: each gets an error response or is
// dropped, and the request after it is still answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "report/json.h"
#include "lvbtool/lsp/message_reader.h"
#include "lvbtool/lsp/server.h"

namespace {

// The length counts the body's bytes: "{}" gives "Content-Length: 2", a blank line and those two
// bytes.
std::string Framed(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// Runs the server over `input`, with `fill` bytes of 'x' served (never held
// whole) where the input holds a NUL; returns the messages it wrote.
std::vector<Json> Serve(const std::string& input, size_t fill = 0) {
  size_t at = 0, filled = 0;
  std::string written;
  const auto read = [&](char* buffer, size_t size) -> size_t {
    // A NUL in the input marks where the filling goes. `at` stays on it over many reads until
    // `fill` bytes are served, then steps past it. With `fill` at 0 the read below would return 0
    // at a NUL, which the server takes as the end of the input.
    if (at < input.size() && input[at] == '\0' && filled < fill) {
      const size_t n = std::min(size, fill - filled);
      std::memset(buffer, 'x', n);
      filled += n;
      if (filled == fill) ++at;
      return n;
    }
    // A plain read stops short of the next NUL, so that the following call begins on it. At the
    // end of the input n is 0, which ends the server's loop.
    const size_t end = std::min({input.size(), at + size, input.find('\0', at)});
    std::memcpy(buffer, input.data() + at, end - at);
    const size_t n = end - at;
    at = end;
    return n;
  };
  RunLanguageServer(read, [&](std::string_view bytes) { written += bytes; });
  // The output goes through the reader the server uses for its own input, so a wrong
  // Content-Length in it shows as a dropped event, a body that does not parse or a message too
  // few.
  MessageReader reader;
  reader.Feed(written);
  std::vector<Json> out;
  while (auto event = reader.Next()) {
    EXPECT_EQ(event->kind, MessageReader::Event::Kind::kMessage);
    auto json = Json::Parse(event->body);
    EXPECT_TRUE(json) << event->body;
    if (json) out.push_back(*json);
  }
  return out;
}

// Comes first in each run: before it the server refuses requests with -32002 and ignores
// notifications, so a hover or an unknown method would not reach its own check.
const std::string kInitialize =
    Framed(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})");
// Shutdown needs no open document, and no case uses the id 99, so its reply cannot be taken for a
// case's own.
const std::string kFollowUp = Framed(R"({"jsonrpc":"2.0","id":99,"method":"shutdown"})");

TEST(MalformedInputTest, EachIsAnsweredOrDroppedAndTheServerGoesOn) {
  struct Case {
    const char* what;
    std::string bytes;
    int error;  // the code answered, 0 for nothing
  };
  const Case cases[] = {
      {"no JSON", Framed("{\"jsonrpc\":\"2.0\",\"id\":1,"), -32700},
      {"JSON nested too deep", Framed(std::string(100000, '[') + std::string(100000, ']')), -32700},
      {"not an object", Framed("[1,2]"), -32600},
      {"no method", Framed(R"({"jsonrpc":"2.0","id":1})"), -32600},
      {"a method that is no string", Framed(R"({"jsonrpc":"2.0","id":1,"method":5})"), -32600},
      {"an id that is an object", Framed(R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})"), -32600},
      {"an unknown method", Framed(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/rename","params":{}})"), -32601},
      {"params of the wrong type", Framed(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":"x"})"),
       -32602},
      {"a position of negative numbers",
       Framed(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":{"uri":"u"},)"
              R"("position":{"line":-1,"character":1e300}}})"),
       -32602},
      {"an unknown notification", Framed(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":3}})"), 0},
      {"a change to a document never opened",
       Framed(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"u"},)"
              R"("contentChanges":[{"text":"x"}]}})"),
       0},
      {"an answer to a request never made", Framed(R"({"jsonrpc":"2.0","id":5,"result":{}})"), 0},
      {"no Content-Length", "Content-Type: application/json\r\n\r\n{}", -32600},
      {"a Content-Length that is no number", "Content-Length: twelve\r\n\r\n{}", -32600},
      {"a header that never ends", std::string(20000, 'h'), -32600},
      // The body taken is cut short; what is left runs into the next header.
      {"a Content-Length too short", "Content-Length: 10\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"x\"}",
       -32700},
      // The body taken holds the next message's header.
      {"a Content-Length too long", "Content-Length: 40\r\n\r\n{}", -32600},
      {"a header in bare line feeds", "Content-Length: 2\n\n{}", -32600},
      {"blank lines between messages", "\r\n\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = Serve(kInitialize + c.bytes + kFollowUp);
    ASSERT_GE(out.size(), 2u);
    // out[0] answers initialize. A case with an error has that at out[1] and the follow-up's reply
    // at out[2]; a dropped one has the reply at out[1]. The exact size asked for below also
    // catches an extra message.
    size_t next = 1;
    if (c.error != 0) {
      ASSERT_GE(out.size(), 3u);
      const Json* code = out[1].At({"error", "code"});
      ASSERT_TRUE(code) << out[1].Serialize();
      EXPECT_EQ(code->Integer(), c.error) << out[1].Serialize();
      next = 2;
    }
    ASSERT_EQ(out.size(), next + 1) << out.back().Serialize();
    EXPECT_EQ(out[next].Get("id")->Integer(), 99) << out[next].Serialize();
  }
}

TEST(MalformedInputTest, AMessageOverTheLimitIsSkippedWithoutBeingHeld) {
  // The limit is 134,217,728 bytes, so 134,218,728 are announced. The single NUL in the input
  // stands for all of them.
  const size_t huge = MessageReader::kDefaultMaxBodyBytes + 1000;
  const auto out = Serve(kInitialize + "Content-Length: " + std::to_string(huge) + "\r\n\r\n" + '\0' + kFollowUp, huge);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].At({"error", "code"})->Integer(), -32600);
  EXPECT_EQ(out[2].Get("id")->Integer(), 99);
}

TEST(MalformedInputTest, AnObjectOfManyMembersIsReadInLinearTime) {
  // 200,000 members, and the name that counts repeated at the end: read in a
  // look-up per member, this took minutes; the first value still counts.
  std::string params = R"({"textDocument":{"uri":"u"},"position":{"line":0,"character":0})";
  for (int i = 0; i < 200000; ++i) params += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
  params += R"(,"position":"x"})";
  const auto out =
      Serve(kInitialize + Framed(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":)" + params + "}") +
            kFollowUp);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].Get("id")->Integer(), 1);
  // No document "u" is open, so params that pass the check get a null result. Had the last
  // "position":"x" won, PositionFrom would refuse it and the reply would hold error -32602 and no
  // result.
  EXPECT_TRUE(out[1].Get("result")) << out[1].Serialize();
  EXPECT_EQ(out[2].Get("id")->Integer(), 99);
}

TEST(MalformedInputTest, TheReaderHoldsNoMoreThanAHeaderAndOneBody) {
  MessageReader reader(100);
  reader.Feed("Content-Length: 1000000\r\n\r\n");
  ASSERT_TRUE(reader.Next());
  // 1,000 chunks of 1,000 bytes are exactly the announced 1,000,000, so the message fed next
  // starts right after the skipped body. Between chunks the reader keeps a tail of 15 bytes, in
  // case a header line begins there.
  for (int i = 0; i < 1000; ++i) {
    reader.Feed(std::string(1000, 'x'));
    EXPECT_FALSE(reader.Next());
    EXPECT_LE(reader.Held(), 1000u);
  }
  reader.Feed(Framed("{}"));
  const auto event = reader.Next();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->body, "{}");
  // Garbage with no header in it is thrown away as it comes.
  for (int i = 0; i < 100; ++i) {
    // Nothing is dropped until more than 8,192 bytes are held: the ninth chunk makes 9,000, and
    // Next cuts them to a tail of 14.
    reader.Feed(std::string(1000, 'g'));
    while (reader.Next()) {
    }
    EXPECT_LE(reader.Held(), MessageReader::kMaxHeaderBytes + 1000);
  }
}

}  // namespace
