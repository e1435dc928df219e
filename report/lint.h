// What stops a compile of a description, and what the compiler would ignore
// or read otherwise than it is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "description/description_file.h"

// What a finding is about, so an editor can underline the right part of its line.
enum class LintTarget { kFile, kLine, kSectionName, kKey, kValue, kValueItem };

struct LintFinding {
  uint32_t line;  // 1-based; 0 for the file as a whole
  LintTarget target = LintTarget::kLine;
  int32_t item = -1;          // kValueItem: 0-based index of the comma-separated item
  std::u16string message;     // exactly what `lvbtool lint` prints after the location
  std::u16string suggestion;  // nearest known name for an unknown name, else empty
};

// Findings in the order of the file's lines, those of the file as a whole
// first; a compile fault's message starts with what compile says of it.
std::vector<LintFinding> LintDescription(const DescriptionFile& file);
