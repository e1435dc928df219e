/*
 * Answers a language client's messages over a byte stream. RunLanguageServer splits the input with
 * MessageReader and hands each message to Take, which runs notifications and session requests at
 * once but queues requests about documents in `waiting`. Settle later answers that queue in order
 * and brings stale documents up to date through Check, which also publishes their diagnostics. An
 * edit that comes in between turns the queued requests about its document into errors, since their
 * positions were meant for the older text. Handlers put bare message bodies into `out`, and these
 * are framed only when flushed.
 */
#include "lvbtool/lsp/server.h"

#include <algorithm>

#include "lvbtool/lsp/features.h"
#include "lvbtool/lsp/message_reader.h"
#include "lvbtool/lsp/protocol.h"
#include "report/file_kind.h"
#include "text/cp936.h"

namespace {

// A document sends at most this many diagnostics, then one that says how many more.
constexpr size_t kMaxDiagnostics = 2000;

std::string Response(const Json& id, Json result) {
  return Json::Object({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}).Serialize();
}

std::string ErrorResponse(const Json& id, int code, std::string_view message) {
  return Json::Object({{"jsonrpc", "2.0"}, {"id", id}, {"error", Json::Object({{"code", code}, {"message", message}})}})
      .Serialize();
}

std::string Notice(std::string_view method, Json params) {
  return Json::Object({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}).Serialize();
}

// The pointer looks into `params`, so it must not be used once they are moved away. Null stands
// for a missing member as well as for one that is no string.
const std::string* Uri(const Json& params) {
  const Json* uri = params.At({"textDocument", "uri"});
  return uri ? uri->String() : nullptr;
}

bool Offers(const Json* list, std::string_view value) {
  if (!list) return false;
  for (const Json& item : list->Items())
    if (item.String() && *item.String() == value) return true;
  return false;
}

std::u16string Number(size_t n) { return AnsiToWide(std::to_string(n)); }

std::u16string TooLarge(size_t bytes) {
  return u"这个文档有 " + Number(bytes) + u" 字节，超过了语言服务器能接收的 " +
         Number(LanguageServer::kMaxDocumentBytes) + u" 字节：没有检查它。请用 lvbtool lint 检查这个文件";
}

// What a request about a document is asked with; the method's row says which
// of `start` and `end` are read.
struct DocumentQuery {
  // The references reach into the waiting request and the open document, so a query is good only
  // for the one call Answer makes with it.
  const Json& params;
  const OpenDescription& description;
  const std::vector<PlacedFinding>& findings;
  const std::string& uri;
  Position start, end;
  PositionEncoding encoding;
  bool hierarchicalSymbols;
};

}  // namespace

// One row of the method table: a message of the session (its handler runs
// when the message is taken), or a request about a document (its answer
// waits until Settle, then reads the document's newest check).
struct LanguageServer::Method {
  enum class Needs { kDocument, kPosition, kRange };
  using Session = void (LanguageServer::*)(const Json& id, Json& params, std::vector<std::string>& out);
  using Answer = Json (*)(const DocumentQuery& query);

  std::string_view name;
  Session session = nullptr;  // else a document request
  Needs needs = Needs::kDocument;
  Answer answer = nullptr;
};

const std::vector<LanguageServer::Method>& LanguageServer::Methods() {
  using Needs = Method::Needs;
  // Built once and constant from then on: waiting requests hold pointers to these rows.
  static const std::vector<Method> kMethods = {
      {"initialize", &LanguageServer::Initialize},
      {"initialized", &LanguageServer::Ignore},
      {"shutdown", &LanguageServer::Shutdown},
      {"exit", &LanguageServer::Exit},
      {"textDocument/didOpen", &LanguageServer::DidOpen},
      {"textDocument/didChange", &LanguageServer::DidChange},
      {"textDocument/didClose", &LanguageServer::DidClose},
      {"$/cancelRequest", &LanguageServer::Cancel},
      {"textDocument/completion", nullptr, Needs::kPosition,
       [](const DocumentQuery& q) { return Completion(q.description, q.start, q.encoding); }},
      {"textDocument/hover", nullptr, Needs::kPosition,
       [](const DocumentQuery& q) { return Hover(q.description, q.start, q.encoding); }},
      {"textDocument/codeAction", nullptr, Needs::kRange,
       [](const DocumentQuery& q) {
         Json actions = CodeActions(q.description, q.findings, q.uri, q.start.line, q.end.line, q.encoding);
         Json waves = WaveActions(q.description, q.start.line, q.uri);
         for (Json& a : waves.Items()) actions.Push(std::move(a));
         return actions;
       }},
      // Its params are the action; Request puts the document it names where every request has it.
      {"codeAction/resolve", nullptr, Needs::kDocument,
       [](const DocumentQuery& q) {
         const Json* action = q.params.Get("action");
         return ResolveWaveAction(q.description, action ? *action : Json(), q.uri, q.encoding);
       }},
      {"textDocument/inlayHint", nullptr, Needs::kRange,
       [](const DocumentQuery& q) { return InlayHints(q.description, q.start.line, q.end.line, q.encoding); }},
      {"textDocument/foldingRange", nullptr, Needs::kDocument,
       [](const DocumentQuery& q) { return FoldingRanges(q.description); }},
      {"textDocument/documentSymbol", nullptr, Needs::kDocument,
       [](const DocumentQuery& q) { return DocumentSymbols(q.description, q.hierarchicalSymbols, q.uri, q.encoding); }},
  };
  return kMethods;
}

void LanguageServer::Handle(std::string_view body, std::vector<std::string>& out) {
  std::string error;
  Take(Json::Parse(body, &error), error, out);
  Settle(out);
}

void LanguageServer::Dropped(std::string_view why, std::string_view head, size_t length,
                             std::vector<std::string>& out) {
  // The start of the message tells whose it was, as far as it reads.
  const Json start = Json::ParseStart(head);
  const Json* id = start.Get("id");
  const bool validId = id && (id->IsString() || id->Integer());
  Reply(validId ? *id : Json(),
        ErrorResponse(validId ? *id : Json(), rpc::kInvalidRequest, "message dropped: " + std::string(why)), out);
  const Json* method = start.Get("method");
  const Json* params = start.Get("params");
  const std::string* uri = params ? Uri(*params) : nullptr;
  // Only a notification that names its document and announced a length goes further. A length of 0
  // could not be noted below, since refusedBytes 0 means the document is accepted.
  if (!initialized || shutdownReceived || validId || !method || !method->String() || !uri || length == 0) return;
  if (*method->String() != "textDocument/didOpen" && *method->String() != "textDocument/didChange") return;
  // Its text is lost: the document is known by its name only, until it is opened again.
  Outdated(*uri);
  Open& open = documents[*uri];
  open = Open{};
  open.refusedBytes = length;
  // From here DidChange leaves the document alone, because ranges meant for the lost text have
  // nothing to apply to; DidOpen puts in a fresh entry.
  open.lost = true;
  Publish(*uri, open, out);
}

void LanguageServer::Take(std::optional<Json> message, const std::string& error, std::vector<std::string>& out) {
  if (!message) return out.push_back(ErrorResponse(Json(), rpc::kParseError, "not JSON: " + error));
  if (!message->IsObject()) return out.push_back(ErrorResponse(Json(), rpc::kInvalidRequest, "not a JSON-RPC message"));
  const Json* id = message->Get("id");
  const bool validId = id && (id->IsString() || id->Integer());
  const Json* method = message->Get("method");
  if (!method) {
    if (id && (message->Get("result") || message->Get("error"))) return;  // an answer to a request we never make
    return out.push_back(ErrorResponse(validId ? *id : Json(), rpc::kInvalidRequest, "no method"));
  }
  // An id such as {} is refused here: taken as missing, it would turn the request into a
  // notification, and the client would get no answer.
  if (!method->String() || (id && !validId))
    return out.push_back(ErrorResponse(validId ? *id : Json(), rpc::kInvalidRequest, "malformed request"));
  Json noParams = Json::Object();
  Json* params = message->Get("params");
  // Handlers can count on an object or an array. A hover with "params":"x" goes on with an empty
  // object and gets -32602 in Answer, because no uri is found in it.
  if (!params || !(params->IsObject() || params->IsArray())) params = &noParams;
  const std::string& name = *method->String();
  if (id) return Request(*id, name, *params, out);
  // Outside a session, before initialize or after shutdown, exit is the one notification still
  // heeded.
  if (name != "exit" && (!initialized || shutdownReceived)) return;
  for (const Method& row : Methods())
    if (row.session && row.name == name) return (this->*row.session)(Json(), *params, out);
  // Any other notification ($/setTrace, workspace/didChangeConfiguration...) asks for nothing.
}

void LanguageServer::Reply(const Json& id, std::string answer, std::vector<std::string>& out) {
  // Keeps this answer behind those of requests that came earlier. If hover 1 is still waiting when
  // an unknown method 2 is refused, the refusal joins the queue with a null method, which tells
  // Answer that its text is ready.
  if (waiting.empty()) return out.push_back(std::move(answer));
  waiting.push_back({id, nullptr, Json(), std::move(answer)});
}

void LanguageServer::Request(const Json& id, const std::string& name, Json& params, std::vector<std::string>& out) {
  if (name != "initialize" && !initialized)
    return Reply(id, ErrorResponse(id, rpc::kServerNotInitialized, "initialize first"), out);
  if (shutdownReceived) return Reply(id, ErrorResponse(id, rpc::kInvalidRequest, "the server is shutting down"), out);
  const auto row = std::find_if(Methods().begin(), Methods().end(), [&](const Method& m) { return m.name == name; });
  // A notification's name sent with an id, such as textDocument/didOpen, counts as an unknown
  // method, and its handler does not run.
  const bool isRequest = row != Methods().end() && (!row->session || row->session == &LanguageServer::Initialize ||
                                                    row->session == &LanguageServer::Shutdown);
  if (!isRequest) return Reply(id, ErrorResponse(id, rpc::kMethodNotFound, "unknown method " + name), out);
  if (row->session) return (this->*row->session)(id, params, out);
  if (row->name == "codeAction/resolve") {
    const Json* uri = params.At({"data", "textDocument", "uri"});
    // The uri points into `params`, so it is copied before they are moved. It lands where Uri
    // looks, which lets Outdated and Answer treat this like any other document request; a missing
    // one becomes null and ends in -32602.
    Json wrapped = Json::Object({{"textDocument", Json::Object({{"uri", uri ? *uri : Json()}})}});
    wrapped.Set("action", std::move(params));
    return waiting.push_back({id, &*row, std::move(wrapped), {}});
  }
  waiting.push_back({id, &*row, std::move(params), {}});
}

void LanguageServer::Answer(const Waiting& w, std::vector<std::string>& out) {
  // No method means the answer was settled earlier, by Reply, Outdated or Cancel.
  if (!w.method) return out.push_back(w.answer);
  const std::string* uri = Uri(w.params);
  if (!uri) return out.push_back(ErrorResponse(w.id, rpc::kInvalidParams, "no textDocument.uri"));
  Position start{}, end{};
  if (w.method->needs == Method::Needs::kPosition) {
    const auto position = PositionFrom(w.params.Get("position"));
    if (!position) return out.push_back(ErrorResponse(w.id, rpc::kInvalidParams, "no position"));
    start = *position;
  }
  if (w.method->needs == Method::Needs::kRange) {
    const auto from = PositionFrom(w.params.At({"range", "start"}));
    const auto to = PositionFrom(w.params.At({"range", "end"}));
    if (!from || !to) return out.push_back(ErrorResponse(w.id, rpc::kInvalidParams, "no range"));
    start = *from;
    end = *to;
  }
  const auto it = documents.find(*uri);
  // A document that is not open or is too large gives a null result, not an error. The params are
  // checked before this, so bad ones get -32602 even for an unknown document.
  if (it == documents.end() || it->second.refusedBytes > 0) return out.push_back(Response(w.id, Json()));
  // Brings the findings up to date first, so diagnostics may go out ahead of the answer. A second
  // request about the same text finds nothing stale and reuses the check.
  Check(*uri, it->second, out);
  const Open& open = it->second;
  const DocumentQuery query{w.params, *open.checked, open.findings, *uri, start, end, encoding, hierarchicalSymbols};
  out.push_back(Response(w.id, w.method->answer(query)));
}

bool LanguageServer::Unsettled() const {
  if (!waiting.empty()) return true;
  // Refused documents do not count: Check passes them by and leaves them stale, so
  // RunLanguageServer would settle again and again instead of reading on.
  for (const auto& [uri, open] : documents)
    if (open.stale && open.refusedBytes == 0) return true;
  return false;
}

void LanguageServer::Settle(std::vector<std::string>& out) {
  std::vector<Waiting> now;
  // The queue is taken as a whole and left empty, then answered in order of arrival. The loop over
  // the documents afterwards checks those that no request needed.
  now.swap(waiting);
  for (const Waiting& w : now) Answer(w, out);
  for (auto& [uri, open] : documents) Check(uri, open, out);
}

void LanguageServer::Outdated(const std::string& uri) {
  for (Waiting& w : waiting) {
    // Entries that have their answer keep it. The others stay in their place in the queue, with an
    // error instead of a method, so each request still gets one response.
    const std::string* about = w.method ? Uri(w.params) : nullptr;
    if (!about || *about != uri) continue;
    w.method = nullptr;
    w.answer = ErrorResponse(w.id, rpc::kContentModified, "the document changed before this was answered");
  }
}

void LanguageServer::Check(const std::string& uri, Open& open, std::vector<std::string>& out) {
  if (!open.stale || open.refusedBytes > 0) return;
  open.stale = false;
  ++checks;
  open.checked.reset();  // one text at a time: a large level is large
  open.findings.clear();
  open.checked = std::make_unique<OpenDescription>(open.text);
  // A text with no section header is no description (yet): nothing to say, as chart says nothing.
  open.unlisted = 0;
  if (open.checked->Misread() || HasSectionHeader(open.checked->File()))
    open.findings = PlaceFindings(*open.checked, kMaxDiagnostics, open.unlisted);
  // Sent even with no findings: an empty list removes the marks the client still shows from an
  // earlier check.
  Publish(uri, open, out);
}

void LanguageServer::Publish(const std::string& uri, const Open& open, std::vector<std::string>& out) {
  Json diagnostics = Json::Array();
  if (open.refusedBytes == 0) {
    for (const PlacedFinding& f : open.findings) diagnostics.Push(DiagnosticJson(*open.checked, f, uri, encoding));
    if (open.unlisted > 0) diagnostics.Push(UnlistedDiagnostic(open.unlisted, open.findings.size()));
  } else {
    diagnostics.Push(FileDiagnostic(lsp::kSeverityError, TooLarge(open.refusedBytes)));
  }
  Json params = Json::Object({{"uri", uri}, {"diagnostics", std::move(diagnostics)}});
  if (open.version.Integer()) params.Set("version", open.version);
  out.push_back(Notice("textDocument/publishDiagnostics", std::move(params)));
}

void LanguageServer::Initialize(const Json& id, Json& params, std::vector<std::string>& out) {
  if (initialized) return Reply(id, ErrorResponse(id, rpc::kInvalidRequest, "initialize was already sent"), out);
  initialized = true;
  // UTF-8 is used only when the client lists it; the reply below names the units in which both
  // sides then count columns.
  if (Offers(params.At({"capabilities", "general", "positionEncodings"}), "utf-8")) encoding = PositionEncoding::kUtf8;
  if (const Json* h =
          params.At({"capabilities", "textDocument", "documentSymbol", "hierarchicalDocumentSymbolSupport"}))
    hierarchicalSymbols = h->Bool().value_or(false);
  Json triggers = Json::Array();
  for (const char* c : {"=", ",", "["}) triggers.Push(c);
  Json kinds = Json::Array();
  kinds.Push("quickfix");
  kinds.Push("refactor.rewrite");
  // change 2: a change is sent as the ranges it replaces.
  const Json capabilities = Json::Object({
      {"positionEncoding", encoding == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", Json::Object({{"openClose", true}, {"change", 2}})},
      {"completionProvider", Json::Object({{"triggerCharacters", std::move(triggers)}})},
      {"hoverProvider", true},
      {"codeActionProvider", Json::Object({{"codeActionKinds", std::move(kinds)}, {"resolveProvider", true}})},
      {"documentSymbolProvider", true},
      {"foldingRangeProvider", true},
      {"inlayHintProvider", true},
  });
  out.push_back(Response(
      id, Json::Object({{"capabilities", capabilities}, {"serverInfo", Json::Object({{"name", "lvbtool"}})}})));
}

void LanguageServer::Shutdown(const Json& id, Json&, std::vector<std::string>& out) {
  // Settling also empties the queue, so the reply below can go straight to `out` without
  // overtaking an earlier answer.
  Settle(out);  // what was asked before is answered before
  shutdownReceived = true;
  out.push_back(Response(id, Json()));
}

// Only a flag: the loops in RunLanguageServer see it between messages and stop, and requests still
// waiting then get no answer.
void LanguageServer::Exit(const Json&, Json&, std::vector<std::string>&) { exitRequested = true; }

void LanguageServer::DidOpen(const Json&, Json& params, std::vector<std::string>& out) {
  const std::string* uri = Uri(params);
  Json* text = params.At({"textDocument", "text"});
  if (!uri || !text || !text->String()) return;
  Outdated(*uri);
  const Json* version = params.At({"textDocument", "version"});
  Open& open = documents[*uri];
  open = Open{};
  open.text = EditedText(std::move(*text->String()));
  open.version = version ? *version : Json();
  // A text of exactly kMaxDocumentBytes is accepted. A larger one is reported now, because Check
  // passes it by; one within the limit waits for Settle.
  if (open.text.Utf8().size() > kMaxDocumentBytes) {
    open.refusedBytes = open.text.Utf8().size();
    Publish(*uri, open, out);
  }
}

void LanguageServer::DidChange(const Json&, Json& params, std::vector<std::string>& out) {
  const std::string* uri = Uri(params);
  Json* changes = params.Get("contentChanges");
  if (!uri || !changes) return;
  const auto it = documents.find(*uri);
  if (it == documents.end() || it->second.lost) return;
  Open& open = it->second;
  Outdated(*uri);
  // Each range counts in the text the change before it left: with "ab", inserting "x" at 0:0 and
  // then replacing 0:1 to 0:2 hits the "a" of "xab".
  for (Json& change : changes->Items()) {
    Json* text = change.Get("text");
    if (!text || !text->String()) return;  // a change we cannot apply: keep the last good text
    const Json* range = change.Get("range");
    if (!range) {
      open.text = EditedText(std::move(*text->String()));
    } else {
      const auto start = PositionFrom(range->Get("start"));
      const auto end = PositionFrom(range->Get("end"));
      if (!start || !end) return;
      open.text.Replace(*start, *end, *text->String(), encoding);
    }
    open.stale = true;
  }
  // The last check's text is of no use now; letting it go keeps one text while the next is read.
  open.checked.reset();
  open.findings.clear();
  if (const Json* version = params.At({"textDocument", "version"})) open.version = *version;
  // Said once when it grows past the limit; checked again once it is back within it.
  const bool wasRefused = open.refusedBytes > 0;
  const size_t size = open.text.Utf8().size();
  open.refusedBytes = size > kMaxDocumentBytes ? size : 0;
  if (open.refusedBytes > 0 && !wasRefused) Publish(*uri, open, out);
}

void LanguageServer::DidClose(const Json&, Json& params, std::vector<std::string>& out) {
  const std::string* uri = Uri(params);
  if (!uri) return;
  // Requests still waiting are told that the document changed; without this they would find no
  // document and be answered with null.
  Outdated(*uri);
  if (documents.erase(*uri) == 0) return;
  // The empty list clears the diagnostics the client still shows for the closed document.
  out.push_back(
      Notice("textDocument/publishDiagnostics", Json::Object({{"uri", *uri}, {"diagnostics", Json::Array()}})));
}

void LanguageServer::Cancel(const Json&, Json& params, std::vector<std::string>&) {
  const Json* id = params.Get("id");
  if (!id) return;
  // Only a request that has no answer yet can be cancelled. It keeps its place in the queue,
  // because a cancelled request must still get a response.
  const auto it =
      std::find_if(waiting.begin(), waiting.end(), [&](const Waiting& w) { return w.method && w.id == *id; });
  if (it == waiting.end()) return;  // answered already, or never asked
  it->method = nullptr;
  it->answer = ErrorResponse(it->id, rpc::kRequestCancelled, "cancelled");
}

int RunLanguageServer(const std::function<size_t(char*, size_t)>& read,
                      const std::function<void(std::string_view)>& write, const std::function<bool()>& waiting) {
  LanguageServer server;
  MessageReader reader;
  std::vector<std::string> out;
  const auto flush = [&] {
    for (const std::string& body : out) write("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    out.clear();
  };
  std::string chunk(size_t{1} << 16, '\0');
  while (!server.ExitRequested()) {
    // Everything already sent is taken before anything is checked: a change
    // that a newer one replaces is never checked.
    if (server.Unsettled() && !waiting()) {
      server.Settle(out);
      flush();
      continue;
    }
    const size_t n = read(chunk.data(), chunk.size());
    if (n == 0) break;
    reader.Feed(std::string_view(chunk.data(), n));
    // One read can hold several messages or only part of one; Next returns nothing when more must
    // be read. Messages behind an exit are not taken.
    while (!server.ExitRequested()) {
      auto event = reader.Next();
      if (!event) break;
      if (event->kind == MessageReader::Event::Kind::kDropped) {
        server.Dropped(event->why, event->body, event->length, out);
      } else {
        std::string error;
        auto message = Json::Parse(event->body, &error);
        // A Content-Length that was too long takes in the next message's
        // header: answer for the part before it, then read on from there.
        const size_t next = message ? std::string::npos : event->body.find("Content-Length:", 1);
        // Only a body that fails to parse is cut, since good JSON may hold these words in a
        // string; searching from 1 keeps the part before the cut from being empty. If 40 is
        // announced for {}, the body takes in 38 bytes of the next message: the cut falls at 2,
        // the 38 go back in front of the unread bytes, and {} is answered with -32600.
        if (next != std::string::npos) {
          reader.PutBack(std::string_view(event->body).substr(next));
          message = Json::Parse(std::string_view(event->body).substr(0, next), &error);
        }
        server.Take(std::move(message), error, out);
      }
      // Written after each message, so an answer that is ready does not wait for the next read.
      flush();
    }
  }
  // Input that ends without an exit still gets its waiting answers and diagnostics; after an exit
  // they are not made.
  if (!server.ExitRequested()) server.Settle(out);
  flush();
  return server.ExitCode();
}
