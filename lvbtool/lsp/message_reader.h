// Splits the bytes a client sends into the bodies of its messages
// ("Content-Length: N", a blank line, N bytes). Bad framing drops what it
// must and the reader goes on with the next header it finds; no message
// larger than the limit is ever held in memory. While the body of a message
// too large is thrown away, a header line met in it ends it: a JSON body never
// holds a raw line end before "Content-Length:", so a length that was a lie
// costs that one message, not the rest of the stream.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class MessageReader {
 public:
  static constexpr size_t kMaxHeaderBytes = 8192;
  static constexpr size_t kDefaultMaxBodyBytes = size_t{128} << 20;  // the largest level, escaped, with room
  static constexpr size_t kHeadBytes = 4096;                         // of a body too large: kept to tell whose it was

  explicit MessageReader(size_t maxBodyBytes = kDefaultMaxBodyBytes) : maxBody(maxBodyBytes) {}

  struct Event {
    enum class Kind { kMessage, kDropped } kind;
    std::string body;   // kMessage: the message's bytes; kDropped: the first of them seen, if any
    std::string why;    // kDropped: what was wrong, for the log
    size_t length = 0;  // kDropped: the Content-Length given, 0 if none
  };

  // Takes the next bytes of the stream; call Next until it has nothing more.
  void Feed(std::string_view bytes);
  std::optional<Event> Next();
  // Puts bytes back in front of what is still unread (a body that held the
  // start of the next message, after a Content-Length that was too long).
  void PutBack(std::string_view bytes);

  // Bytes held now: at most a header, one body and one chunk fed.
  size_t Held() const { return buffer.size(); }

 private:
  std::optional<Event> DropGarbage();
  // Throws away what is there of an oversized body.
  void Skip();

  size_t maxBody;
  std::string buffer;
  size_t skipping = 0;  // bytes of an oversized body still to throw away
};
