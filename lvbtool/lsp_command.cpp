#include "lvbtool/lsp_command.h"

#include "lvbtool/lsp/server.h"
#include "platform/byte_streams.h"
#include "platform/command_line.h"
#include "platform/heap.h"

int RunLsp(const Invocation&, ToolIo&) {
  KeepFreedMemoryForReuse();
  // The protocol counts bytes, so it talks to the raw streams, not through io.out.
  return RunLanguageServer(
      ReadStandardInputChunk, [](std::string_view bytes) { WriteOut(bytes); }, StandardInputWaiting);
}
