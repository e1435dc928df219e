#include "description/name_folding.h"

#include <cstring>
#include <type_traits>

#include "text/cp936.h"

namespace {

template <typename Char>
uint32_t Code(Char c) {
  return static_cast<std::make_unsigned_t<Char>>(c);
}

size_t CharLength(std::string_view text, size_t i) { return GbkCharLength(text, i); }
size_t CharLength(std::u16string_view, size_t) { return 1; }

// The character at `i` as it is compared: ASCII letters folded, a lead byte
// without its second byte as '?'.
template <typename Char>
uint32_t FoldedCode(std::basic_string_view<Char> text, size_t i, size_t length) {
  if (length == 2) return 0x10000u | Code(text[i]) << 8 | Code(text[i + 1]);
  uint32_t c = Code(text[i]);
  if constexpr (std::is_same_v<Char, char>) {
    if (IsGbkLeadByte(static_cast<uint8_t>(c))) return '?';
  }
  return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;

// Sets bit 5 of every byte that is an ASCII capital.
uint64_t LowerWord(uint64_t w) {
  const uint64_t low = w & ~kHigh;
  const uint64_t atLeastA = low + kOnes * (0x80 - 'A');
  const uint64_t aboveZ = low + kOnes * (0x80 - 'Z' - 1);
  return w | ((atLeastA & ~aboveZ & ~w & kHigh) >> 2);
}

}  // namespace

// Lowercases every ASCII capital, wherever it stands, and hashes the result:
// a capital second byte of a pair only makes the hash coarser, and
// FoldedEqual has the last word.
uint64_t FoldedHash(std::string_view text, uint64_t seed) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t size = text.size();
  uint64_t h = (seed + 1) * 0x9E3779B97F4A7C15ull ^ size;
  for (; size >= 8; p += 8, size -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ LowerWord(word)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  uint64_t tail = 0;
  if (size >= 4) {  // two loads that may overlap cover 4 to 7 bytes
    uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + size - 4, 4);
    tail = static_cast<uint64_t>(first) << 32 | last;
  } else {
    for (size_t i = 0; i < size; ++i) tail = tail << 8 | p[i];
  }
  return Mix(h ^ LowerWord(tail));
}
uint64_t FoldedHash(std::u16string_view text, uint64_t seed) {
  uint64_t h = (seed + 1) * 0x9E3779B97F4A7C15ull ^ text.size();
  for (char16_t u : text) h = (h ^ (u >= u'A' && u <= u'Z' ? u + 32u : u)) * 0x100000001B3ull;
  return Mix(h);
}

bool HasLoneLead(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = GbkCharLength(text, i);
    if (n == 1 && IsGbkLeadByte(static_cast<uint8_t>(text[i]))) return true;
    i += n;
  }
  return false;
}

namespace {

template <typename Char>
bool FoldedEqualText(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const size_t n = CharLength(a, i), m = CharLength(b, j);
    if (FoldedCode(a, i, n) != FoldedCode(b, j, m)) return false;
    i += n;
    j += m;
  }
  return i == a.size() && j == b.size();
}

}  // namespace

bool FoldedEqualSlow(std::string_view a, std::string_view b) { return FoldedEqualText(a, b); }
bool FoldedEqual(std::u16string_view a, std::u16string_view b) { return a == b || FoldedEqualText(a, b); }

std::string FoldedName(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size());
  for (size_t i = 0; i < gbk.size();) {
    const size_t n = CharLength(gbk, i);
    const uint32_t code = FoldedCode(gbk, i, n);
    if (n == 2) {
      out.append(gbk.substr(i, 2));
    } else {
      out.push_back(static_cast<char>(code));
    }
    i += n;
  }
  return out;
}
