// A 32-bit integer held as four little-endian bytes, so that a record's
// memory is the bytes of the compiled file on any host.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

class Int32LE {
 public:
  Int32LE() = default;
  Int32LE(int32_t value) { *this = value; }  // NOLINT: records assign plain integers
  Int32LE& operator=(int32_t value) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(bytes, &value, 4);  // one store: a level writes millions
    } else {
      const auto v = static_cast<uint32_t>(value);
      for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    return *this;
  }
  operator int32_t() const {  // NOLINT
    int32_t value;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&value, bytes, 4);
    } else {
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[i]) << (8 * i);
      value = static_cast<int32_t>(v);
    }
    return value;
  }

 private:
  uint8_t bytes[4];
};
static_assert(sizeof(Int32LE) == 4 && alignof(Int32LE) == 1 && std::is_trivial_v<Int32LE>);
