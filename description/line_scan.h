// Finding the bytes that shape a line (line ends, the first '=', NULs)
// without looking at every other byte on its own.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct LineLayout {
  static constexpr size_t kAbsent = SIZE_MAX;
  size_t end;                 // the CR or LF that ends the line, or the text's size
  size_t equals = kAbsent;    // the first '='
  size_t keyNul = kAbsent;    // the first NUL before it
  size_t valueNul = kAbsent;  // the first NUL after it
};

namespace line_scan {

#if defined(__SSE2__)
// The bytes of a block of 16 that are CR, LF, NUL (and with `withEquals`
// '='), one bit each.
template <bool withEquals>
inline unsigned BlockHits(const char* at) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i hits =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))),
                   _mm_cmpeq_epi8(block, _mm_setzero_si128()));
  if constexpr (withEquals) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8('=')));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
// The same of 8 UTF-16 units, two bits each.
template <bool withEquals>
inline unsigned BlockHits(const char16_t* at) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i hits = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi16(block, _mm_set1_epi16('\r')), _mm_cmpeq_epi16(block, _mm_set1_epi16('\n'))),
      _mm_cmpeq_epi16(block, _mm_setzero_si128()));
  if constexpr (withEquals) hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, _mm_set1_epi16('=')));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// Position of the first CR, LF, NUL (and with `withEquals` '=') at or after
// `i`, or the size: 16 bytes a step, the last few one at a time.
template <bool withEquals, typename Char>
inline size_t NextOf(std::basic_string_view<Char> text, size_t i) {
  constexpr size_t kStep = 16 / sizeof(Char);
  const Char* p = text.data();
  for (; i + kStep <= text.size(); i += kStep)
    if (const unsigned hits = BlockHits<withEquals>(p + i))
      return i + static_cast<size_t>(std::countr_zero(hits)) / sizeof(Char);
  for (; i < text.size(); ++i) {
    const Char c = p[i];
    if (c == Char('\r') || c == Char('\n') || c == Char(0) || (withEquals && c == Char('='))) return i;
  }
  return i;
}
#else
// Position of the first CR, LF, NUL (and with `withEquals` '=') at or after
// `i`, or the size. Eight bytes a step: a word with none of them is skipped whole.
template <bool withEquals>
inline size_t NextOf(std::string_view text, size_t i) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const auto has = [](uint64_t word, unsigned char b) {
    const uint64_t x = word ^ (kOnes * b);
    return (x - kOnes) & ~x & kHigh;
  };
  const char* p = text.data();
  if constexpr (!withEquals) {
    // Below 0x0E are CR, LF and NUL, and only tabs and the like besides:
    // one test a word, and a closer look where such a byte is.
    while (i + 8 <= text.size()) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      const uint64_t below = (word - kOnes * 0x0E) & ~word & kHigh;  // exact at its lowest flag
      if (!below) {
        i += 8;
        continue;
      }
      const size_t at = i + static_cast<size_t>(std::countr_zero(below)) / 8;
      if (p[at] == '\r' || p[at] == '\n' || p[at] == '\0') return at;
      i = at + 1;
    }
  }
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    uint64_t found = has(word, '\r') | has(word, '\n') | has(word, 0);
    if constexpr (withEquals) found |= has(word, '=');
    // The lowest flag marks the first match exactly; flags above it may be false.
    if (found) return i + static_cast<size_t>(std::countr_zero(found)) / 8;
  }
  for (; i < text.size(); ++i) {
    const char c = p[i];
    if (c == '\r' || c == '\n' || c == '\0' || (withEquals && c == '=')) return i;
  }
  return i;
}
template <bool withEquals>
inline size_t NextOf(std::u16string_view text, size_t i) {
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n' || c == 0 || (withEquals && c == u'=')) return i;
  }
  return i;
}

#endif

template <typename Char>
inline size_t NextLayoutByte(std::basic_string_view<Char> text, size_t i) {
  return NextOf<true>(text, i);
}

}  // namespace line_scan

// The first CR, LF or NUL at or after `i`, or the size.
template <typename Char>
inline size_t NextLineEndOrNul(std::basic_string_view<Char> text, size_t i) {
  return line_scan::NextOf<false>(text, i);
}

// The layout of the line that starts at `begin`, in one pass.
template <typename Char>
inline LineLayout ScanLine(std::basic_string_view<Char> text, size_t begin) {
  LineLayout line{begin};
  const size_t n = text.size();
  for (;; ++line.end) {
    line.end = line_scan::NextLayoutByte(text, line.end);
    if (line.end == n) break;
    const auto c = static_cast<std::make_unsigned_t<Char>>(text[line.end]);
    if (c == '\r' || c == '\n') break;
    if (c == '=') {
      if (line.equals == LineLayout::kAbsent) line.equals = line.end;
    } else {
      size_t& nul = line.equals == LineLayout::kAbsent ? line.keyNul : line.valueNul;
      if (nul == LineLayout::kAbsent) nul = line.end;
    }
  }
  return line;
}
