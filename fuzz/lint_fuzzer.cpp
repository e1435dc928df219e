// Lint on any bytes: no crash, and it tells what compile tells. A compile
// fault is a finding with compile's message on compile's line; a file lint
// finds nothing in compiles. Its walk that takes the waves, and lint of the
// file streamed in reads small enough that lines cross them, find what the
// readers run first find.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "description/description_stream.h"
#include "description/read_description.h"
#include "report/lint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const DescriptionFile file = DescriptionFile::FromBytes(bytes);
  const std::vector<LintFinding> findings = LintDescription(file);
  size_t dropped = 0;
  const std::vector<LintFinding> readFirst = LintDescription(file, SIZE_MAX, dropped, LintCourse::kReadersFirst);
  if (findings != readFirst) __builtin_trap();

  // The size picks the reads, so that the corpus stays plain files.
  DescriptionStream streamed(1 + size % 13, DescriptionStream::Keeping::kEveryLine);
  StreamDescriptionBytes(bytes, streamed);
  const size_t keep = size % 2 == 0 ? SIZE_MAX : 2;
  size_t droppedStreamed = 0, droppedReadingFirst = 0;
  if (const auto streamedFindings = LintStream(streamed, keep, droppedStreamed)) {
    if (*streamedFindings != LintDescription(file, keep, droppedReadingFirst, LintCourse::kReadersFirst))
      __builtin_trap();
    if (droppedStreamed != droppedReadingFirst) __builtin_trap();
  }

  DescribedLevel level;
  const auto failure = ReadDescription(file, level);
  if (!failure) return 0;
  const std::u16string text = FailureText(*failure);
  const uint32_t line = file.LineOf(failure->section, failure->key).value_or(0);
  for (const LintFinding& f : findings)
    if (f.kind == LintKind::kCompileFault && f.stopsCompile && f.line == line &&
        f.message.compare(0, text.size(), text) == 0)
      return 0;
  __builtin_trap();
}
