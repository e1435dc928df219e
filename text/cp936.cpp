#include "text/cp936.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/block_writer.h"
#include "text/cp936_table.h"

namespace {

size_t PairIndex(uint8_t lead, uint8_t second) {
  return static_cast<size_t>(lead - 0x81) * 190 + (second < 0x80 ? second - 0x40 : second - 0x41);
}

// Inverse of the table: unit -> GBK bytes (high byte 0 for a single byte, 0 if absent).
const std::vector<uint16_t>& Encoder() {
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> t(0x10000, 0);
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int second = 0x40; second <= 0xFE; ++second)
        if (second != 0x7F)
          t[kCp936Pairs[PairIndex(static_cast<uint8_t>(lead), static_cast<uint8_t>(second))]] =
              static_cast<uint16_t>(lead << 8 | second);
    for (int b = 0; b < 256; ++b)
      if (!IsGbkLeadByte(static_cast<uint8_t>(b))) t[kCp936Singles[b]] = static_cast<uint16_t>(b);
    return t;
  }();
  return table;
}

struct ByteClasses {
  uint64_t leads;   // 0x81 to 0xFE
  uint64_t enders;  // no pair continues with it: below 0x40, 0x7F, 0xFF
};

// The classes of 64 bytes, one bit per byte.
#if defined(__SSE2__)
// Sixteen bytes a compare where the processor has them (every x86-64).
ByteClasses Classify(const unsigned char* p) {
  ByteClasses c{0, 0};
  for (int k = 0; k < 4; ++k) {
    // One less, as signed bytes, the lead bytes 0x81 to 0xFE are -128 to -3.
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i leads = _mm_cmplt_epi8(_mm_sub_epi8(s, _mm_set1_epi8(1)), _mm_set1_epi8(-2));
    const __m128i below40 = _mm_cmpeq_epi8(_mm_subs_epu8(s, _mm_set1_epi8(0x3F)), _mm_setzero_si128());
    const __m128i ones7F = _mm_cmpeq_epi8(_mm_or_si128(s, _mm_set1_epi8(-128)), _mm_set1_epi8(-1));  // 0x7F, 0xFF
    c.leads |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(leads))} << (16 * k);
    c.enders |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_or_si128(below40, ones7F)))} << (16 * k);
  }
  return c;
}
#else
constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull, kLow7 = ~kHigh;

// Flags of eight bytes, one high bit each, as eight bits (bit j: byte j).
uint64_t Gather(uint64_t flags) { return ((flags >> 7) * 0x0102040810204080ull) >> 56; }

ByteClasses Classify(const unsigned char* p) {
  ByteClasses c{0, 0};
  for (int k = 0; k < 8; ++k) {
    uint64_t w;
    std::memcpy(&w, p + 8 * k, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    const uint64_t low = w & kLow7;
    const uint64_t ones7F = (low + kOnes) & kHigh;     // 0x7F, 0xFF
    const uint64_t is80 = ~(low + kLow7) & w & kHigh;  // 0x80
    const uint64_t below40 = ~(w | w << 1) & kHigh;
    c.leads |= Gather(w & kHigh & ~(ones7F | is80)) << (8 * k);
    c.enders |= Gather(below40 | ones7F) << (8 * k);
  }
  return c;
}
#endif

constexpr uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAull;

}  // namespace

// Reading character by character, only the lead bytes change what follows:
// every other byte leaves the walk at a character start. So a lead byte
// starts a character exactly when an even number of lead bytes stand right
// before it, and it is alone when the byte after it cannot continue a pair
// (or there is none). 64 bytes a step, without branches but for the rare
// lone byte.
void ReplaceLoneLeadBytes(char* data, size_t size) {
  auto* p = reinterpret_cast<unsigned char*>(data);
  uint64_t carriedOdd = 0;  // the run of lead bytes going on has odd length so far
  size_t i = 0;
  for (; i + 65 <= size; i += 64) {
    const ByteClasses c = Classify(p + i);
    const uint64_t leads = c.leads;
    const uint64_t nextIsEnder = c.enders >> 1 | static_cast<uint64_t>(!IsGbkSecondByte(p[i + 64])) << 63;
    // The runs of lead bytes whose first byte here has an odd offset: its
    // place, or for a run carried over from the last block, its place in
    // that run. Adding a run's first bit carries through the run and clears it.
    const uint64_t firsts = leads & ~(leads << 1);
    const uint64_t oddFirsts = (firsts & kOddBits) | (firsts & carriedOdd);
    const uint64_t oddRuns = leads & ~(leads + oddFirsts);
    const uint64_t starts = leads & ~(kOddBits ^ oddRuns);  // lead bytes that start a character
    for (uint64_t lone = starts & nextIsEnder; lone; lone &= lone - 1)
      p[i + static_cast<size_t>(std::countr_zero(lone))] = '?';
    carriedOdd = starts >> 63;
  }
  for (; i < size; ++i) {
    if (!IsGbkLeadByte(p[i])) {
      carriedOdd = 0;
    } else if (carriedOdd) {
      carriedOdd = 0;  // the second byte of a pair
    } else {
      carriedOdd = 1;
      if (i + 1 == size || !IsGbkSecondByte(p[i + 1])) p[i] = '?';
    }
  }
}

char16_t GbkCharToUnit(std::string_view character) {
  const auto lead = static_cast<uint8_t>(character[0]);
  if (character.size() == 2) return kCp936Pairs[PairIndex(lead, static_cast<uint8_t>(character[1]))];
  return IsGbkLeadByte(lead) ? u'?' : kCp936Singles[lead];
}

std::u16string AnsiToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\0') break;
    const size_t n = GbkCharLength(text, i);
    out.push_back(GbkCharToUnit(text.substr(i, n)));
    i += n;
  }
  return out;
}

namespace {

// The GBK bytes of one unit, written at `out`; returns how many (1 or 2).
size_t PutGbk(char* out, char16_t unit, const std::vector<uint16_t>& encoder) {
  const uint16_t code = encoder[unit];
  if (unit == 0) {
    out[0] = '\0';
  } else if (code == 0) {
    out[0] = '?';
  } else if (code > 0xFF) {
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    return 2;
  } else {
    out[0] = static_cast<char>(code);
  }
  return 1;
}

}  // namespace

void AppendGbk(std::string& out, char16_t unit) {
  char bytes[2];
  out.append(bytes, PutGbk(bytes, unit, Encoder()));
}

std::string WideToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  const std::vector<uint16_t>& encoder = Encoder();  // once, not a guarded lookup a character
  BlockWriter<char> writer(out);
  for (const char16_t unit : text) writer.Wrote(PutGbk(writer.Room(2), unit, encoder));
  writer.Flush();
  return out;
}

int GbkLength(char16_t unit) { return Encoder()[unit] > 0xFF ? 2 : 1; }

// A character GBK lacks becomes '?', and no GBK pair holds that byte.
bool FitsGbk(std::u16string_view text, std::string_view gbk) {
  return std::count(gbk.begin(), gbk.end(), '?') == std::count(text.begin(), text.end(), u'?');
}
