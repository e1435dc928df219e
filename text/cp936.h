// Code page 936 (GBK) as the Windows conversion functions map it, on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline bool IsGbkLeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }
inline bool IsGbkSecondByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }

// Length of the character at `i`: 2 for a lead byte with a valid second byte, else 1.
inline size_t GbkCharLength(std::string_view text, size_t i) {
  return IsGbkLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size() &&
                 IsGbkSecondByte(static_cast<uint8_t>(text[i + 1]))
             ? 2
             : 1;
}

// Replaces each lead byte that has no valid second byte by '?', as reading
// the text character by character does; later steps can then take the bytes
// as they are.
void ReplaceLoneLeadBytes(char* data, size_t size);

// The UTF-16 unit of one character (1 or 2 bytes); a lead byte on its own is '?'.
char16_t GbkCharToUnit(std::string_view character);

// UTF-16 form of GBK bytes, up to the first zero byte. A lead byte that has no
// valid second byte becomes '?' and the byte after it is read on its own.
std::u16string AnsiToWide(std::string_view text);

// GBK bytes of UTF-16 text; a unit code page 936 lacks becomes '?'.
std::string WideToAnsi(std::u16string_view text);

// Whether `text` converts to GBK without loss; `gbk` is its WideToAnsi.
bool FitsGbk(std::u16string_view text, std::string_view gbk);

// Appends the GBK bytes of one unit ('?' if code page 936 lacks it).
void AppendGbk(std::string& out, char16_t unit);

// Number of bytes the GBK form of `unit` takes (1 or 2).
int GbkLength(char16_t unit);
