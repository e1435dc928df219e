#include "compiled/checksum_folding.h"

// GCC and Clang on x86-64 choose at run time (the .exe included); 32-bit x86, WebAssembly and other
// compilers have only the table.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DIY2LVB_FOLDING 1
#include <immintrin.h>
#endif

#ifdef DIY2LVB_FOLDING
namespace {

// The checksum of n bytes M from seed S is (S·x^(8n) + M·x^32) mod P over GF(2), M being the bytes read as
// one polynomial (the first byte's top bit its highest term) and P = x^32 + kPolynomial. So any A congruent
// to S·x^(8n-32) + M modulo P gives the checksum as (A·x^32) mod P: the start is the first 16 bytes plus
// S·x^96, and 16 more bytes B make A·x^128 + B. With A = H·x^64 + L in 64-bit halves, A·x^k is congruent to
// H·(x^(k+64) mod P) + L·(x^k mod P): two products of 64 by 32 bits, each within 128 bits. Four such
// registers side by side, each a block of 64 apart, fold 64 bytes a step.
constexpr uint32_t kPolynomial = 0x04C11DB7;
constexpr uint64_t kP = uint64_t{1} << 32 | kPolynomial;

// x^n mod P, as the table builds its entries: one multiplication by x at a time.
constexpr uint64_t XToThe(int n) {
  uint32_t r = 1;
  for (int i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
  return r;
}

// floor(x^64 / P), by long division: the window of 33 bits walks down the dividend.
constexpr uint64_t BarrettQuotient() {
  uint64_t window = 0, quotient = 0;
  for (int i = 64; i >= 0; --i) {
    window = window << 1 | (i == 64 ? 1 : 0);
    if (window >> 32) {
      window ^= kP;
      quotient |= uint64_t{1} << i;
    }
  }
  return quotient;
}
constexpr uint64_t kMu = BarrettQuotient();
static_assert(kMu >> 32 == 1, "x^64 / P is of degree 32");

#define FOLDING __attribute__((target("pclmul,sse4.1")))

// The multipliers that carry a register k bits on: x^(k+64) mod P for its high half, x^k mod P for its low
// (worked out when compiling).
template <int k>
FOLDING inline __m128i Across() {
  constexpr uint64_t high = XToThe(k + 64), low = XToThe(k);
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// Sixteen bytes as a polynomial: the first byte's top bit is bit 127.
FOLDING inline __m128i Block(const uint8_t* p) {
  const __m128i reversed = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reversed);
}

// a·x^k + next, modulo P, `across` being Across(k).
FOLDING inline __m128i Fold(__m128i a, __m128i across, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, across, 0x00), _mm_clmulepi64_si128(a, across, 0x11)),
                       next);
}

// (A·x^32) mod P: H·x^96 + L·x^32 is congruent to T = H·(x^96 mod P) + L·x^32 (96 bits), T = T1·x^64 + T0 to
// U = T1·(x^64 mod P) + T0 (64 bits), and Barrett's quotient q = floor(floor(U / x^32)·floor(x^64 / P) / x^32)
// is exactly floor(U / P), so that U + q·P is the remainder.
FOLDING inline uint32_t Reduce(__m128i a) {
  constexpr uint64_t x64 = XToThe(64), x96 = XToThe(96);
  const __m128i powers = _mm_set_epi64x(static_cast<long long>(x64), static_cast<long long>(x96));
  const __m128i barrett = _mm_set_epi64x(static_cast<long long>(kMu), static_cast<long long>(kP));
  const __m128i t = _mm_xor_si128(_mm_clmulepi64_si128(a, powers, 0x01), _mm_slli_si128(_mm_move_epi64(a), 4));
  const __m128i u = _mm_xor_si128(_mm_clmulepi64_si128(t, powers, 0x11), _mm_move_epi64(t));
  const __m128i q = _mm_srli_epi64(_mm_clmulepi64_si128(_mm_srli_epi64(u, 32), barrett, 0x10), 32);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(u, _mm_clmulepi64_si128(q, barrett, 0x00))));
}

// The checksum over `blocks` (at least 4) blocks of 16 bytes from `seed`.
FOLDING uint32_t FoldBlocks(uint32_t seed, const uint8_t* p, int64_t blocks) {
  const __m128i across512 = Across<512>(), across384 = Across<384>(), across256 = Across<256>();
  const __m128i across128 = Across<128>();
  __m128i a0 = _mm_xor_si128(Block(p), _mm_set_epi32(static_cast<int>(seed), 0, 0, 0));
  __m128i a1 = Block(p + 16), a2 = Block(p + 32), a3 = Block(p + 48);
  for (p += 64, blocks -= 4; blocks >= 4; p += 64, blocks -= 4) {
    a0 = Fold(a0, across512, Block(p));
    a1 = Fold(a1, across512, Block(p + 16));
    a2 = Fold(a2, across512, Block(p + 32));
    a3 = Fold(a3, across512, Block(p + 48));
  }
  __m128i a = Fold(a0, across384, Fold(a1, across256, Fold(a2, across128, a3)));
  for (; blocks > 0; p += 16, --blocks) a = Fold(a, across128, Block(p));
  return Reduce(a);
}

}  // namespace
#endif

bool CanFoldChecksum() {
#ifdef DIY2LVB_FOLDING
  static const bool can = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  }();
  return can;
#else
  return false;
#endif
}

int64_t FoldChecksum(uint32_t& crc, const uint8_t* bytes, int64_t count) {
#ifdef DIY2LVB_FOLDING
  if (count < 64 || !CanFoldChecksum()) return 0;
  crc = FoldBlocks(crc, bytes, count / 16);
  return count / 16 * 16;
#else
  (void)crc, (void)bytes, (void)count;
  return 0;
#endif
}
