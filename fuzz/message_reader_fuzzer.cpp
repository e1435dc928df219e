// The language server's message reader and the server behind it on arbitrary
// bytes, fed in chunks whose sizes the input picks: no crash, and the reader
// never holds more than a header, one body and one chunk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lvbtool/lsp/message_reader.h"
#include "lvbtool/lsp/server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // A small limit so that oversized bodies come up at fuzzing sizes.
  constexpr size_t kMaxBody = 4096;
  MessageReader reader(kMaxBody);
  LanguageServer server;
  std::vector<std::string> out;
  const size_t chunk = 1 + data[0] % 64;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (!rest.empty() && !server.ExitRequested()) {
    const std::string_view piece = rest.substr(0, chunk);
    rest.remove_prefix(piece.size());
    reader.Feed(piece);
    if (reader.Held() > MessageReader::kMaxHeaderBytes + 4 + kMaxBody + chunk) __builtin_trap();
    while (auto event = reader.Next()) {
      if (event->kind == MessageReader::Event::Kind::kMessage) {
        if (event->body.size() > kMaxBody) __builtin_trap();
        server.Handle(event->body, out);
      } else {
        server.Dropped(event->why, event->body, event->length, out);
      }
      if (server.ExitRequested()) break;
    }
    out.clear();
  }
  return 0;
}
