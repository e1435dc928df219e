// Append-only bit buffer: the byte writer under the compiled level file.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

class Buffer {
 public:
  // Holds less than 2^31 bits; callers check sizes before writing (see
  // compiled/level_document.h).
  static constexpr int64_t kMaxBytes = (int64_t{1} << 28) - 1;

  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  virtual ~Buffer() = default;

  void Reserve(size_t byteCount) { bytes.reserve(byteCount); }

  void PutByte(uint8_t b);
  void PutInt16(int32_t value);
  void PutInt32(int32_t value);
  void PutBytes(const uint8_t* data, int32_t count);
  void PutUtf8String(std::u16string_view text);

  int32_t ByteCount() const { return (bitLength + 7) / 8; }
  // Hands the bytes on, leaving the buffer empty.
  std::vector<uint8_t> Release();
  const uint8_t* Data() const { return bytes.data(); }
  size_t Size() const { return bytes.size(); }
  int32_t BitLength() const { return bitLength; }
  int32_t WriteCursor() const { return writeCursor; }

  // Test seam: start from an arbitrary, possibly unaligned state.
  void ResetForTest(std::vector<uint8_t> contents, int32_t cursor) {
    bytes = std::move(contents);
    writeCursor = bitLength = cursor;
  }

 private:
  std::vector<uint8_t> bytes;
  int32_t bitLength = 0;
  [[maybe_unused]] int32_t readCursor = 0;  // no operation reads yet
  int32_t writeCursor = 0;
};

// Number of bytes PutUtf8String writes after the 16-bit count.
int64_t Utf8StringLength(std::u16string_view text);
