/*
 * Packs bytes, little-endian integers and text into a growing vector at a bit position. The
 * writers end in PutByte, which splits a byte in two when the cursor is off a byte boundary;
 * PutBytes bypasses it when aligned at the end. The cursor and the bit length advance with the
 * vector, so a change to one must keep the others in step.
 */
#include "compiled/buffer.h"

void Buffer::PutByte(uint8_t b) {
  const int r = writeCursor % 8;
  if (r == 0) {
    bytes.push_back(b);
  } else {
    // With 3 bits used (05), 0xCD gives 0x68 | 05 = 6D here and 0xCD >> 5 = 06 in the next byte.
    bytes[static_cast<size_t>(writeCursor / 8)] |= static_cast<uint8_t>(b << r);
    bytes.push_back(static_cast<uint8_t>(b >> (8 - r)));
  }
  writeCursor += 8;
  if (writeCursor > bitLength) bitLength = writeCursor;
}

void Buffer::PutInt16(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  PutByte(static_cast<uint8_t>(v));
  PutByte(static_cast<uint8_t>(v >> 8));
}

void Buffer::PutInt32(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) PutByte(static_cast<uint8_t>(v >> shift));
}

void Buffer::PutBytes(const uint8_t* data, int32_t count) {
  if (count <= 0) return;
  if (writeCursor % 8 == 0 && writeCursor == bitLength) {
    // Aligned at the end: the same bytes PutByte would give, in one append.
    bytes.insert(bytes.end(), data, data + count);
    writeCursor += 8 * count;
    bitLength = writeCursor;
    return;
  }
  for (int32_t i = 0; i < count; ++i) PutByte(data[i]);
}

void Buffer::PutUtf8String(std::u16string_view text) {
  // Cursor 3 becomes 8. No byte is pushed, since the partial one is already stored; an aligned
  // cursor must skip this or it would run 8 bits ahead.
  if (writeCursor % 8 != 0) writeCursor = (writeCursor + 8) & ~7;
  // Counts UTF-16 units, not bytes; PutInt16 keeps only the low 16 bits.
  PutInt16(static_cast<int32_t>(text.size()));
  for (char16_t unit : text) {
    const uint32_t u = unit;
    if (u < 0x80) {
      PutByte(static_cast<uint8_t>(u));
    } else if (u < 0x800) {
      PutByte(static_cast<uint8_t>(0xC0 | (u >> 6)));
      PutByte(static_cast<uint8_t>(0x80 | (u & 0x3F)));
    } else {
      // Surrogates land here one by one, so a pair takes six bytes, not UTF-8's four.
      PutByte(static_cast<uint8_t>(0xE0 | (u >> 12)));
      PutByte(static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F)));
      PutByte(static_cast<uint8_t>(0x80 | (u & 0x3F)));
    }
  }
}

// The thresholds must match PutUtf8String's.
int64_t Utf8StringLength(std::u16string_view text) {
  int64_t n = 0;
  for (char16_t u : text) n += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
  return n;
}

std::vector<uint8_t> Buffer::Release() {
  bitLength = writeCursor = 0;
  return std::exchange(bytes, {});
}
