// Writing a description that compiles back to a given compiled level.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "compiled/level_reader.h"
#include "compiled/level_stream.h"

// How a level that no description gives exactly is written.
enum class Recovery {
  kExact,           // refused, with what stands in the way
  kAsFarAsItReads,  // what reads is written, the rest as the defaults, each loss in a recovery note
};

// The description's bytes in pieces, in order: GBK, or UTF-8 with a mark
// when a text holds what GBK lacks.
using DescriptionSink = std::function<void(std::string_view)>;

struct DescriptionFacts {
  bool utf8 = false;
  size_t notes = 0;  // recovery notes written
};

struct WrittenDescription {
  std::string bytes;
  bool utf8 = false;
  size_t notes = 0;
};

// The description, or why the level cannot be described exactly (a message);
// refused, nothing goes to the sink. Recovering, there is always a
// description, and it compiles.
std::variant<DescriptionFacts, std::u16string> WriteDescription(const CompiledLevel& level, Recovery recovery,
                                                                const DescriptionSink& sink);
// The same, the pieces in one string.
std::variant<WrittenDescription, std::u16string> WriteDescription(const CompiledLevel& level,
                                                                  Recovery recovery = Recovery::kExact);

// The description of a level as a stream reads it, written as its blocks
// come: the same bytes WriteDescription writes, for a level as a compiler
// writes it from which nothing is lost (either way of recovering writes it
// so). Anything else stops the stream; what went to the sink is then no
// description, and the level is to be read whole.
class StreamedDecompile final : public LevelStreamSink {
 public:
  explicit StreamedDecompile(DescriptionSink sink);
  ~StreamedDecompile() override;

  bool Texts(const LevelTexts& texts) override;
  bool BlockBegins(BlockId id, size_t size) override;
  bool BlockBytes(std::span<const uint8_t> bytes) override;

  // Once the stream is done: the description is whole when it gives facts.
  std::optional<DescriptionFacts> Finish(const LevelStream& stream);

  struct State;

 private:
  std::unique_ptr<State> state;
};
