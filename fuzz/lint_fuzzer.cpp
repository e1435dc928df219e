// Lint on any bytes: no crash, and it tells what compile tells. A compile
// fault is a finding with compile's message on compile's line; a file lint
// finds nothing in compiles. Its walk that takes the waves finds what the
// readers run first find.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "description/read_description.h"
#include "report/lint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DescriptionFile file = DescriptionFile::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<LintFinding> findings = LintDescription(file);
  size_t dropped = 0;
  const std::vector<LintFinding> readFirst = LintDescription(file, SIZE_MAX, dropped, LintCourse::kReadersFirst);
  if (findings != readFirst) __builtin_trap();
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
