// `lvbtool lsp`: a language server for level descriptions (JSON-RPC 2.0 over
// Content-Length framed messages). It keeps what the editor sends and never
// reads an open document from disk.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/json.h"
#include "lvbtool/lsp/diagnostics.h"
#include "lvbtool/lsp/open_description.h"

class LanguageServer {
 public:
  // Handles one message body; appends the bodies to send, in order.
  void Handle(std::string_view body, std::vector<std::string>& out);
  // The same for a body already parsed (nullopt: it was no JSON, for `error`);
  // a document's text is moved out of it.
  void Handle(std::optional<Json> message, const std::string& error, std::vector<std::string>& out);
  // A message the framing had to drop.
  void Dropped(std::string_view why, std::vector<std::string>& out);

  bool ExitRequested() const { return exitRequested; }
  // 0 after shutdown then exit, else 1 (the client went away without them).
  int ExitCode() const { return shutdownReceived ? 0 : 1; }

 private:
  struct Open {
    std::unique_ptr<OpenDescription> description;
    std::vector<PlacedFinding> findings;
    Json version;
  };

  void Request(const Json& id, const std::string& method, const Json& params, std::vector<std::string>& out);
  void Notification(const std::string& method, Json& params, std::vector<std::string>& out);
  Json Initialize(const Json& params);
  // The open document a request's params name, else null.
  const Open* Document(const Json& params) const;
  void Publish(const std::string& uri, Open& open, std::vector<std::string>& out);

  bool initialized = false, shutdownReceived = false, exitRequested = false;
  PositionEncoding encoding = PositionEncoding::kUtf16;
  bool hierarchicalSymbols = false;
  std::map<std::string, Open> documents;
};

// Reads messages with `read` (0 at the end of input) until `exit` or the end,
// writing each answer with `write`; returns the exit status.
int RunLanguageServer(const std::function<size_t(char*, size_t)>& read,
                      const std::function<void(std::string_view)>& write);
