// Paths as the tools hold them where the system names files in UTF-16
// (Windows): GBK bytes, so paths typed or piped as GBK stay as they are, and
// each unit code page 936 lacks (ö, an emoji's halves) as a four-byte escape:
// lead byte, digit, lead byte, digit, a shape GBK never has. Every name the
// file system accepts survives the round trip.
#pragma once

#include <string>
#include <string_view>

// Appends the held form of one UTF-16 unit.
void AppendPathUnit(std::string& out, char16_t unit);
std::string PathFromWide(std::u16string_view units);
// The UTF-16 units of a held path; bytes that are neither GBK nor an escape read as GBK reads them.
std::u16string PathToWide(std::string_view path);
