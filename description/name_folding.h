// How section and key names compare: as text, ASCII letters A-Z without
// regard to case, never the second byte of a GBK pair.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Equal for names that compare equal. GBK names must hold no lead byte
// without its second byte (see ReplaceLoneLeadBytes).
uint64_t FoldedHash(std::string_view gbk, uint64_t seed);
uint64_t FoldedHash(std::u16string_view text, uint64_t seed);

// Byte equality without a library call for the short names readers ask
// for; a lookup makes a few of these.
inline bool SameBytes(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char *p = a.data(), *q = b.data();
  const auto same = [&](size_t at, auto word) {
    std::memcpy(&word, p + at, sizeof word);
    decltype(word) other;
    std::memcpy(&other, q + at, sizeof other);
    return word == other;
  };
  if (n >= 8 && n <= 16) return same(0, uint64_t{}) && same(n - 8, uint64_t{});
  if (n > 16 && n <= 32)
    return same(0, uint64_t{}) && same(8, uint64_t{}) && same(n - 16, uint64_t{}) && same(n - 8, uint64_t{});
  if (n >= 4 && n < 8) return same(0, uint32_t{}) && same(n - 4, uint32_t{});
  if (n < 4) {
    for (size_t i = 0; i < n; ++i)
      if (p[i] != q[i]) return false;
    return true;
  }
  return std::memcmp(p, q, n) == 0;
}

// Folding keeps the length of every character, so names of different
// lengths never compare equal.
bool FoldedEqualSlow(std::string_view a, std::string_view b);
inline bool FoldedEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (SameBytes(a, b) || FoldedEqualSlow(a, b));
}
bool FoldedEqual(std::u16string_view a, std::u16string_view b);
// The name as it compares, for keying names in a map: two names are
// FoldedEqual exactly when their folded forms are the same bytes.
std::string FoldedName(std::string_view gbk);

// Whether a GBK name holds a lead byte without its second byte.
bool HasLoneLead(std::string_view gbk);
