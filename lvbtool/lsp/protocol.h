// Shapes of the protocol's messages that more than one feature writes.
#pragma once

#include <string_view>

#include "report/json.h"
#include "lvbtool/lsp/description_lines.h"
#include "lvbtool/lsp/text_document.h"

namespace rpc {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestCancelled = -32800;
inline constexpr int kContentModified = -32801;
}  // namespace rpc

namespace lsp {
inline constexpr int kSeverityError = 1, kSeverityWarning = 2, kSeverityInformation = 3;
}  // namespace lsp

// {"line": L, "character": C} in the session's units.
Json PositionJson(const TextDocument& document, size_t line, size_t byte, PositionEncoding encoding);
// A range within one line.
Json RangeJson(const TextDocument& document, size_t line, ByteSpan span, PositionEncoding encoding);
// A position sent by the client; nullopt when it is not one.
std::optional<Position> PositionFrom(const Json* json);
