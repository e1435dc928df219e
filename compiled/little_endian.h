// A 32-bit integer held as four little-endian bytes, so that a record's
// memory is the bytes of the compiled file on any host.
#pragma once

#include <cstdint>
#include <type_traits>

class Int32LE {
 public:
  Int32LE() = default;
  Int32LE(int32_t value) { *this = value; }  // NOLINT: records assign plain integers
  Int32LE& operator=(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    return *this;
  }
  operator int32_t() const {  // NOLINT
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return static_cast<int32_t>(v);
  }

 private:
  uint8_t bytes[4];
};
static_assert(sizeof(Int32LE) == 4 && alignof(Int32LE) == 1 && std::is_trivial_v<Int32LE>);
