/*
 * Turns a line and a byte offset of a document into the protocol's positions and ranges, and
 * checks a client's position before it becomes a Position.
 */
#include "lvbtool/lsp/protocol.h"

Json PositionJson(const TextDocument& document, size_t line, size_t byte, PositionEncoding encoding) {
  return Json::Object({{"line", line}, {"character", document.Column(line, byte, encoding)}});
}

Json RangeJson(const TextDocument& document, size_t line, ByteSpan span, PositionEncoding encoding) {
  return Json::Object({{"start", PositionJson(document, line, span.begin, encoding)},
                       {"end", PositionJson(document, line, span.end, encoding)}});
}

std::optional<Position> PositionFrom(const Json* json) {
  if (!json) return std::nullopt;
  const Json* line = json->Get("line");
  const Json* character = json->Get("character");
  const auto l = line ? line->Integer() : std::nullopt;
  const auto c = character ? character->Integer() : std::nullopt;
  // The bounds are tested before the casts, as -1 would turn into 4294967295; a member that is
  // missing or no integer is refused the same way.
  if (!l || !c || *l < 0 || *c < 0 || *l > UINT32_MAX || *c > UINT32_MAX) return std::nullopt;
  return Position{static_cast<uint32_t>(*l), static_cast<uint32_t>(*c)};
}
