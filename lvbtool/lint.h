// What the compiler would ignore or misread in a description.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "description/description_file.h"

struct LintFinding {
  uint32_t line;  // 1-based; 0 for the file as a whole
  std::u16string message;
};

// Findings in the order of the file's lines.
std::vector<LintFinding> LintDescription(const DescriptionFile& file);
