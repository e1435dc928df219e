/*
 * Binds the message loop to the standard streams, leaving `waiting` at its always-false default.
 */
#include "lvbtool/lsp/stdio_server.h"

#include "lvbtool/lsp/server.h"
#include "platform/byte_streams.h"

int RunLanguageServerOnStandardStreams() {
  return RunLanguageServer(ReadStandardInput, [](std::string_view bytes) { WriteStandardOutput(bytes); });
}
