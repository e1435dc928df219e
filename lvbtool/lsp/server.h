// `lvbtool lsp`: a language server for level descriptions (JSON-RPC 2.0 over
// Content-Length framed messages). It keeps what the editor sends and never
// reads an open document from disk.
//
// Messages are taken in two steps, so that a burst of edits costs one check:
// Take applies a change to the document's text at once and lets a request
// about a document wait; Settle answers the waiting requests and checks each
// document changed since its last check, its newest text only. The loop on
// standard input takes everything that is there to read before it settles.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lvbtool/lsp/diagnostics.h"
#include "lvbtool/lsp/open_description.h"
#include "report/json.h"

class LanguageServer {
 public:
  // The most a document may hold: as much as one message may carry.
  static constexpr size_t kMaxDocumentBytes = size_t{128} << 20;

  // One message and all it leaves to do: appends the bodies to send, in order
  // (the entry for a caller that passes one message at a time).
  void Handle(std::string_view body, std::vector<std::string>& out);
  // Takes one message (nullopt: it was no JSON, `error` says why) without
  // checking anything; a document's text is moved out of it.
  void Take(std::optional<Json> message, const std::string& error, std::vector<std::string>& out);
  // A message the framing had to drop, of which `head` is the start (to answer
  // its id, or to say which document was too large) and `length` the size it
  // was announced with (0 when unknown).
  void Dropped(std::string_view why, std::string_view head, size_t length, std::vector<std::string>& out);
  // Answers the waiting requests, then checks every document changed since.
  void Settle(std::vector<std::string>& out);
  // Whether Settle has anything to do.
  bool Unsettled() const;

  bool ExitRequested() const { return exitRequested; }
  // 0 after shutdown then exit, else 1 (the client went away without them).
  int ExitCode() const { return shutdownReceived ? 0 : 1; }

  // How many documents have been checked, for tests and benchmarks of coalescing.
  size_t Checks() const { return checks; }

  struct Method;

 private:
  struct Open {
    EditedText text;  // the newest text
    Json version;
    bool stale = true;        // changed since `checked` was made
    size_t refusedBytes = 0;  // too large to check: its size
    bool lost = false;        // its text never came (its message was too large)
    std::unique_ptr<OpenDescription> checked;
    std::vector<PlacedFinding> findings;
    size_t unlisted = 0;  // findings past the cap
  };
  // A request in the order it came: asked of a document, or answered already
  // (`answer`) and sent in its turn.
  struct Waiting {
    Json id;
    const Method* method;
    Json params;
    std::string answer;
  };

  // The rows of the method table.
  void Initialize(const Json& id, Json& params, std::vector<std::string>& out);
  void Shutdown(const Json& id, Json& params, std::vector<std::string>& out);
  void Exit(const Json& id, Json& params, std::vector<std::string>& out);
  void DidOpen(const Json& id, Json& params, std::vector<std::string>& out);
  void DidChange(const Json& id, Json& params, std::vector<std::string>& out);
  void DidClose(const Json& id, Json& params, std::vector<std::string>& out);
  void Cancel(const Json& id, Json& params, std::vector<std::string>& out);
  void Ignore(const Json&, Json&, std::vector<std::string>&) {}

  void Request(const Json& id, const std::string& method, Json& params, std::vector<std::string>& out);
  // Sends an answer now, or after the requests before it when some wait.
  void Reply(const Json& id, std::string answer, std::vector<std::string>& out);
  void Answer(const Waiting& waiting, std::vector<std::string>& out);
  // Requests waiting on `uri` can no longer be answered for the text they were asked of.
  void Outdated(const std::string& uri);
  // Checks the document if it changed, and publishes its diagnostics.
  void Check(const std::string& uri, Open& open, std::vector<std::string>& out);
  void Publish(const std::string& uri, const Open& open, std::vector<std::string>& out);

  static const std::vector<Method>& Methods();

  bool initialized = false, shutdownReceived = false, exitRequested = false;
  PositionEncoding encoding = PositionEncoding::kUtf16;
  bool hierarchicalSymbols = false;
  std::map<std::string, Open> documents;
  std::vector<Waiting> waiting;
  size_t checks = 0;
};

// Reads messages with `read` (0 at the end of input) until `exit` or the end,
// writing each answer with `write`; `waiting` says whether more input can be
// read at once (then it is taken before anything is checked). Returns the
// exit status.
int RunLanguageServer(
    const std::function<size_t(char*, size_t)>& read, const std::function<void(std::string_view)>& write,
    const std::function<bool()>& waiting = [] { return false; });
