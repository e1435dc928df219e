#include "text/visible_text.h"

std::u16string VisibleText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t u : text) {
    if (!IsControlUnit(u)) {
      out.push_back(u);
      continue;
    }
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    out += u < 0x80 ? u"\\x" : u"\\u00";
    out.push_back(kDigits[u >> 4]);
    out.push_back(kDigits[u & 0xF]);
  }
  return out;
}
