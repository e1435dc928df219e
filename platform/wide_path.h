// Windows only: the UTF-16 form of a path as the tools hold it (see text/path_text.h).
#pragma once

#include <string>

#include "text/path_text.h"

inline std::wstring WidePath(const std::string& path) {
  const std::u16string units = PathToWide(path);
  return std::wstring(units.begin(), units.end());
}
