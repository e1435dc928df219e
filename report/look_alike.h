// A name that differs from a known one only by characters one cannot see
// (blanks, zero-width ones, controls) or by full-width forms of ASCII: what
// an author cannot find by looking, so it is said in words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LookAlike {
  std::u16string name;        // the known name
  std::u16string difference;  // 末尾有一个全角空格
};

// `known` in GBK; `written` as the file holds it.
std::optional<LookAlike> FindLookAlike(std::u16string_view written, const std::vector<std::string_view>& known);
