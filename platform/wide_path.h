// Windows only: the UTF-16 form of a path held as GBK bytes.
#pragma once

#include <string>

#include "text/cp936.h"

inline std::wstring WidePath(const std::string& path) {
  const std::u16string units = AnsiToWide(path);
  return std::wstring(units.begin(), units.end());
}
