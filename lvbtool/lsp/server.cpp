#include "lvbtool/lsp/server.h"

#include "lvbtool/lsp/features.h"
#include "lvbtool/lsp/message_reader.h"
#include "lvbtool/lsp/protocol.h"

namespace {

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

// Applies one change of didChange: a whole new text, or a range replaced.
std::optional<std::string> Changed(const TextDocument& document, const Json& change, PositionEncoding encoding) {
  const Json* text = change.Get("text");
  if (!text || !text->String()) return std::nullopt;
  const Json* range = change.Get("range");
  if (!range) return *text->String();
  const auto start = PositionFrom(range->Get("start"));
  const auto end = PositionFrom(range->Get("end"));
  if (!start || !end) return std::nullopt;
  const size_t from = document.Offset(*start, encoding);
  const size_t to = std::max(from, document.Offset(*end, encoding));
  std::string result = document.Text();
  result.replace(from, to - from, *text->String());
  return result;
}

}  // namespace

void LanguageServer::Dropped(std::string_view why, std::vector<std::string>& out) {
  // The id is lost with the message: JSON-RPC answers such a failure with a null id.
  out.push_back(ErrorResponse(Json(), rpc::kInvalidRequest, "message dropped: " + std::string(why)));
}

void LanguageServer::Handle(std::string_view body, std::vector<std::string>& out) {
  std::string error;
  Handle(Json::Parse(body, &error), error, out);
}

void LanguageServer::Handle(std::optional<Json> message, const std::string& error, std::vector<std::string>& out) {
  if (!message) return out.push_back(ErrorResponse(Json(), rpc::kParseError, "not JSON: " + error));
  if (!message->IsObject()) return out.push_back(ErrorResponse(Json(), rpc::kInvalidRequest, "not a JSON-RPC message"));
  const Json* id = message->Get("id");
  const bool validId = id && (id->IsString() || id->Integer());
  const Json* method = message->Get("method");
  if (!method) {
    if (id && (message->Get("result") || message->Get("error"))) return;  // an answer to a request we never make
    return out.push_back(ErrorResponse(validId ? *id : Json(), rpc::kInvalidRequest, "no method"));
  }
  if (!method->String() || (id && !validId))
    return out.push_back(ErrorResponse(validId ? *id : Json(), rpc::kInvalidRequest, "malformed request"));
  Json noParams = Json::Object();
  Json* params = message->Get("params");
  if (!params || !(params->IsObject() || params->IsArray())) params = &noParams;
  if (id)
    Request(*id, *method->String(), *params, out);
  else
    Notification(*method->String(), *params, out);
}

void LanguageServer::Request(const Json& id, const std::string& method, const Json& params,
                             std::vector<std::string>& out) {
  if (method == "initialize") {
    if (initialized) return out.push_back(ErrorResponse(id, rpc::kInvalidRequest, "initialize was already sent"));
    initialized = true;
    return out.push_back(Response(id, Initialize(params)));
  }
  if (!initialized) return out.push_back(ErrorResponse(id, rpc::kServerNotInitialized, "initialize first"));
  if (shutdownReceived) return out.push_back(ErrorResponse(id, rpc::kInvalidRequest, "the server is shutting down"));
  if (method == "shutdown") {
    shutdownReceived = true;
    return out.push_back(Response(id, Json()));
  }
  const bool known = method == "textDocument/completion" || method == "textDocument/hover" ||
                     method == "textDocument/codeAction" || method == "textDocument/documentSymbol";
  if (!known) return out.push_back(ErrorResponse(id, rpc::kMethodNotFound, "unknown method " + method));
  if (!Uri(params)) return out.push_back(ErrorResponse(id, rpc::kInvalidParams, "no textDocument.uri"));
  const Open* open = Document(params);
  if (method == "textDocument/documentSymbol") {
    if (!open) return out.push_back(Response(id, Json()));
    return out.push_back(
        Response(id, DocumentSymbols(*open->description, hierarchicalSymbols, *Uri(params), encoding)));
  }
  if (method == "textDocument/codeAction") {
    const auto start = PositionFrom(params.At({"range", "start"}));
    const auto end = PositionFrom(params.At({"range", "end"}));
    if (!start || !end) return out.push_back(ErrorResponse(id, rpc::kInvalidParams, "no range"));
    if (!open) return out.push_back(Response(id, Json()));
    return out.push_back(
        Response(id, CodeActions(*open->description, open->findings, *Uri(params), start->line, end->line, encoding)));
  }
  const auto position = PositionFrom(params.Get("position"));
  if (!position) return out.push_back(ErrorResponse(id, rpc::kInvalidParams, "no position"));
  if (!open) return out.push_back(Response(id, Json()));
  if (method == "textDocument/completion")
    return out.push_back(Response(id, Completion(*open->description, *position, encoding)));
  out.push_back(Response(id, Hover(*open->description, *position, encoding)));
}

void LanguageServer::Notification(const std::string& method, Json& params, std::vector<std::string>& out) {
  if (method == "exit") {
    exitRequested = true;
    return;
  }
  if (!initialized || shutdownReceived) return;
  const std::string* uri = Uri(params);
  if (!uri) return;
  if (method == "textDocument/didOpen") {
    Json* text = params.At({"textDocument", "text"});
    if (!text || !text->String()) return;
    const Json* version = params.At({"textDocument", "version"});
    Open& open = documents[*uri];
    open.description.reset();  // one text at a time: a large level is large
    open.description = std::make_unique<OpenDescription>(std::move(*text->String()));
    open.version = version ? *version : Json();
    return Publish(*uri, open, out);
  }
  if (method == "textDocument/didChange") {
    const auto it = documents.find(*uri);
    Json* changes = params.Get("contentChanges");
    if (it == documents.end() || !changes) return;
    std::optional<std::string> text;
    for (Json& change : changes->Items()) {
      Json* whole = change.Get("text");
      if (!change.Get("range") && whole && whole->String()) {
        text = std::move(*whole->String());
        continue;
      }
      const TextDocument current(text ? *text : it->second.description->Document().Text());
      auto next = Changed(current, change, encoding);
      if (!next) return;  // a change we cannot apply: keep the last good text
      text = std::move(next);
    }
    if (!text) return;
    it->second.description.reset();
    it->second.description = std::make_unique<OpenDescription>(std::move(*text));
    if (const Json* version = params.At({"textDocument", "version"})) it->second.version = *version;
    return Publish(*uri, it->second, out);
  }
  if (method == "textDocument/didClose") {
    if (documents.erase(*uri) == 0) return;
    out.push_back(
        Notice("textDocument/publishDiagnostics", Json::Object({{"uri", *uri}, {"diagnostics", Json::Array()}})));
  }
}

Json LanguageServer::Initialize(const Json& params) {
  if (Offers(params.At({"capabilities", "general", "positionEncodings"}), "utf-8")) encoding = PositionEncoding::kUtf8;
  if (const Json* h =
          params.At({"capabilities", "textDocument", "documentSymbol", "hierarchicalDocumentSymbolSupport"}))
    hierarchicalSymbols = h->Bool().value_or(false);
  Json triggers = Json::Array();
  for (const char* c : {"=", ",", "["}) triggers.Push(c);
  Json kinds = Json::Array();
  kinds.Push("quickfix");
  const Json capabilities = Json::Object({
      {"positionEncoding", encoding == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", Json::Object({{"openClose", true}, {"change", 1}})},
      {"completionProvider", Json::Object({{"triggerCharacters", std::move(triggers)}})},
      {"hoverProvider", true},
      {"codeActionProvider", Json::Object({{"codeActionKinds", std::move(kinds)}})},
      {"documentSymbolProvider", true},
  });
  return Json::Object({{"capabilities", capabilities}, {"serverInfo", Json::Object({{"name", "lvbtool"}})}});
}

const LanguageServer::Open* LanguageServer::Document(const Json& params) const {
  const std::string* uri = Uri(params);
  if (!uri) return nullptr;
  const auto it = documents.find(*uri);
  return it == documents.end() ? nullptr : &it->second;
}

void LanguageServer::Publish(const std::string& uri, Open& open, std::vector<std::string>& out) {
  open.findings = PlaceFindings(*open.description);
  Json diagnostics = Json::Array();
  for (const PlacedFinding& f : open.findings) diagnostics.Push(DiagnosticJson(*open.description, f, encoding));
  Json params = Json::Object({{"uri", uri}, {"diagnostics", std::move(diagnostics)}});
  if (open.version.Integer()) params.Set("version", open.version);
  out.push_back(Notice("textDocument/publishDiagnostics", std::move(params)));
}

int RunLanguageServer(const std::function<size_t(char*, size_t)>& read,
                      const std::function<void(std::string_view)>& write) {
  LanguageServer server;
  MessageReader reader;
  std::vector<std::string> out;
  const auto flush = [&] {
    for (const std::string& body : out) write("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    out.clear();
  };
  std::string chunk(size_t{1} << 16, '\0');
  while (!server.ExitRequested()) {
    const size_t n = read(chunk.data(), chunk.size());
    if (n == 0) break;
    reader.Feed(std::string_view(chunk.data(), n));
    while (!server.ExitRequested()) {
      auto event = reader.Next();
      if (!event) break;
      if (event->kind == MessageReader::Event::Kind::kDropped) {
        server.Dropped(event->why, out);
      } else {
        std::string error;
        auto message = Json::Parse(event->body, &error);
        // A Content-Length that was too long takes in the next message's
        // header: answer for the part before it, then read on from there.
        const size_t next = message ? std::string::npos : event->body.find("Content-Length:", 1);
        if (next != std::string::npos) {
          reader.PutBack(std::string_view(event->body).substr(next));
          message = Json::Parse(std::string_view(event->body).substr(0, next), &error);
        }
        server.Handle(std::move(message), error, out);
      }
      flush();
    }
  }
  flush();
  return server.ExitCode();
}
