// A compile of a description read in chunks against the compile of the whole
// file, whose wave list ReadWaveList reads key by key: the rule the one-pass
// compile must give. Shared by the fuzz target and the property test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/description_file.h"
#include "description/read_description.h"
#include "description/description_stream.h"

struct CompileOutcome {
  std::vector<uint8_t> file;  // stamped 0; empty on a failure
  std::string_view message;
  std::string key;
  std::optional<uint32_t> line;
  bool operator==(const CompileOutcome&) const = default;
};

inline CompileOutcome OutcomeOf(const std::optional<StepFailure>& failure, std::optional<uint32_t> line,
                                const DescribedLevel& level) {
  if (failure) return CompileOutcome{{}, failure->message, failure->key, line};
  return CompileOutcome{level.document->Serialize(0), {}, {}, std::nullopt};
}

inline CompileOutcome WholeFileCompile(std::string_view bytes) {
  const DescriptionFile file = DescriptionFile::FromBytes(bytes);
  DescribedLevel level;
  const std::optional<StepFailure> failure = ReadDescription(file, level);
  return OutcomeOf(failure, failure ? file.LineOf(failure->section, failure->key) : std::nullopt, level);
}

inline CompileOutcome StreamedCompile(std::string_view bytes, size_t chunkBytes) {
  DescriptionStream streamed(chunkBytes);
  StreamDescriptionBytes(bytes, streamed);
  DescribedLevel level;
  const std::optional<LocatedFailure> failure = ReadDescriptionStream(streamed, level);
  return OutcomeOf(failure ? std::optional<StepFailure>(failure->failure) : std::nullopt,
                   failure ? failure->line : std::nullopt, level);
}
