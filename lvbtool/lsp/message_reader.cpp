#include "lvbtool/lsp/message_reader.h"

#include <algorithm>

namespace {

constexpr std::string_view kLengthHeader = "content-length";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

size_t FindHeaderName(std::string_view text, size_t from = 0) {
  const auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                              kLengthHeader.begin(), kLengthHeader.end(), [](char a, char b) { return Lower(a) == b; });
  return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

// The end of the header block (after its blank line) and where the blank line
// starts; lines may end in CRLF or a bare LF.
std::optional<std::pair<size_t, size_t>> HeaderEnd(std::string_view text) {
  for (size_t lineStart = 0; lineStart < text.size();) {
    const size_t lf = text.find('\n', lineStart);
    if (lf == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(lineStart, lf - lineStart);
    if (line.empty() || line == "\r") {
      if (lineStart > 0) return std::make_pair(lf + 1, lineStart);
    }
    lineStart = lf + 1;
  }
  return std::nullopt;
}

}  // namespace

void MessageReader::Feed(std::string_view bytes) { buffer.append(bytes); }

void MessageReader::PutBack(std::string_view bytes) { buffer.insert(0, bytes); }

std::optional<MessageReader::Event> MessageReader::DropGarbage() {
  // Keep from the next header name on; without one, keep only a tail that
  // could be the start of one.
  size_t keepFrom = FindHeaderName(buffer, 1);
  if (keepFrom == std::string::npos) keepFrom = buffer.size() - std::min(buffer.size(), kLengthHeader.size());
  buffer.erase(0, keepFrom);
  return Event{Event::Kind::kDropped, {}, "a header longer than " + std::to_string(kMaxHeaderBytes) + " bytes", 0};
}

void MessageReader::Skip() {
  // A header where a line starts: the next message, whatever length was announced.
  const auto headerAt = [&](size_t at) {
    if (buffer.size() - at < kLengthHeader.size()) return false;
    for (size_t i = 0; i < kLengthHeader.size(); ++i)
      if (Lower(buffer[at + i]) != kLengthHeader[i]) return false;
    return true;
  };
  for (size_t lf = buffer.find('\n'); lf != std::string::npos && lf + 1 < skipping; lf = buffer.find('\n', lf + 1)) {
    if (headerAt(lf + 1)) {
      buffer.erase(0, lf + 1);
      skipping = 0;
      return;
    }
  }
  // Thrown away but for a tail that may be the start of a header line.
  const size_t keep = kLengthHeader.size() + 1;
  const size_t thrown = std::min(skipping, buffer.size() > keep ? buffer.size() - keep : 0);
  skipping -= thrown;
  buffer.erase(0, thrown);
  if (skipping > 0 && skipping <= buffer.size()) {
    buffer.erase(0, skipping);
    skipping = 0;
  }
}

std::optional<MessageReader::Event> MessageReader::Next() {
  if (skipping > 0) {
    Skip();
    if (skipping > 0) return std::nullopt;
  }
  // Blank lines between messages are no header.
  size_t lead = 0;
  while (lead < buffer.size() && (buffer[lead] == '\r' || buffer[lead] == '\n')) ++lead;
  buffer.erase(0, lead);

  const std::string_view text = buffer;
  const auto end = HeaderEnd(text.substr(0, kMaxHeaderBytes + 4));
  if (!end) {
    if (buffer.size() > kMaxHeaderBytes) return DropGarbage();
    return std::nullopt;
  }
  const std::string_view header = text.substr(0, end->second);
  const size_t headerSize = end->first;

  // Whatever stands before the header name (the tail of a message whose
  // length was given too short) is skipped; that message already failed.
  const size_t name = FindHeaderName(header);
  std::optional<size_t> length;
  if (name != std::string_view::npos) {
    size_t i = name + kLengthHeader.size();
    while (i < header.size() && header[i] == ' ') ++i;
    if (i < header.size() && header[i] == ':') {
      ++i;
      while (i < header.size() && (header[i] == ' ' || header[i] == '\t')) ++i;
      size_t n = 0, digits = 0;
      bool overflow = false;
      for (; i < header.size() && header[i] >= '0' && header[i] <= '9'; ++i, ++digits) {
        if (n > (SIZE_MAX - 9) / 10)
          overflow = true;
        else
          n = n * 10 + static_cast<size_t>(header[i] - '0');
      }
      const bool lineEnds = i == header.size() || header[i] == '\r' || header[i] == '\n' || header[i] == ' ';
      if (digits > 0 && lineEnds) length = overflow ? SIZE_MAX : n;
    }
  }
  if (!length) {
    buffer.erase(0, headerSize);
    return Event{Event::Kind::kDropped, {}, "a header without a valid Content-Length", 0};
  }
  if (*length > maxBody) {
    buffer.erase(0, headerSize);
    std::string head = buffer.substr(0, std::min({kHeadBytes, buffer.size(), *length}));
    skipping = *length;
    Skip();
    return Event{Event::Kind::kDropped, std::move(head),
                 "a message of " + std::to_string(*length) + " bytes, more than " + std::to_string(maxBody), *length};
  }
  if (buffer.size() - headerSize < *length) return std::nullopt;
  Event message{Event::Kind::kMessage, buffer.substr(headerSize, *length), {}, 0};
  buffer.erase(0, headerSize + *length);
  return message;
}
