// How section and key names compare: as text, ASCII letters A-Z without
// regard to case, never the second byte of a GBK pair.
#pragma once

#include <cstdint>
#include <string_view>

// Equal for names that compare equal. GBK names must hold no lead byte
// without its second byte (see ReplaceLoneLeadBytes).
uint64_t FoldedHash(std::string_view gbk, uint64_t seed);
uint64_t FoldedHash(std::u16string_view text, uint64_t seed);

bool FoldedEqual(std::string_view a, std::string_view b);
bool FoldedEqual(std::u16string_view a, std::u16string_view b);

// Whether a GBK name holds a lead byte without its second byte.
bool HasLoneLead(std::string_view gbk);
