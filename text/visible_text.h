// Text from a file made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

// `text` with each control character written out visibly: C0 controls and
// DEL as \x1B, C1 controls as \u009B. Shown raw they would let a file move
// the cursor, erase what was printed before them or retitle the window.
std::u16string VisibleText(std::u16string_view text);

// Bytes in any ASCII-based encoding (UTF-8, GBK: neither has a byte below
// 0x80 inside a character) with C0 controls and DEL written out as \x1B.
std::string VisibleBytes(std::string_view bytes);

// Whether a unit is one that VisibleText writes out.
inline bool IsControlUnit(char16_t u) { return u < 0x20 || (u >= 0x7F && u <= 0x9F); }

// How many columns a terminal gives `text`: two for a wide character (CJK,
// full-width forms), one for any other. Lines up columns of help text.
size_t DisplayWidth(std::u16string_view text);
