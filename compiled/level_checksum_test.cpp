#include "compiled/level_checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "compiled/checksum_folding.h"

namespace {

uint32_t Of(uint32_t seed, std::string_view s) {
  return LevelChecksum(seed, reinterpret_cast<const uint8_t*>(s.data()), static_cast<int64_t>(s.size()));
}

TEST(LevelChecksumTest, KnownValues) {
  EXPECT_EQ(Of(0, "abc"), 0x2C17398Cu);
  EXPECT_EQ(Of(0x65B5A2C0, "abc"), 0x7A7D6E8Fu);
  EXPECT_EQ(Of(0xFFFFFFFF, "123456789"), 0x0376E6E7u);  // CRC-32/MPEG-2
}

TEST(LevelChecksumTest, NoBytesGiveTheSeed) {
  EXPECT_EQ(Of(0xDEADBEEF, ""), 0xDEADBEEFu);
  const uint8_t b = 1;
  EXPECT_EQ(LevelChecksum(7, &b, -3), 7u);
}

TEST(LevelChecksumTest, TableEntriesFollowFromThePolynomial) {
  // A single byte from seed 0 reads back table[b].
  const uint8_t one = 1, last = 255;
  EXPECT_EQ(LevelChecksum(0, &one, 1), 0x04C11DB7u);
  EXPECT_EQ(LevelChecksum(0, &last, 1), 0xB1F740B4u);
}

}  // namespace

namespace {

// The four-byte steps must agree with the definition, one byte at a time.
uint32_t ByteAtATime(uint32_t crc, const std::string& s) {
  for (unsigned char b : s) {
    uint32_t c = ((crc >> 24) ^ b) << 24;
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    crc = (crc << 8) ^ c;
  }
  return crc;
}

TEST(LevelChecksumTest, AgreesWithTheBitwiseDefinitionAtEveryLength) {
  std::string s;
  for (int n = 0; n < 40; ++n) {
    EXPECT_EQ(Of(0x65B5A2C0, s), ByteAtATime(0x65B5A2C0, s)) << n;
    s.push_back(static_cast<char>(n * 37 + 11));
  }
}

}  // namespace

namespace {

// Cut anywhere, at every length across the sixteen-byte steps, empty pieces
// among them: the checksum chained over the pieces is the one over the whole.
TEST(LevelChecksumTest, ChainedOverPiecesItIsTheOneOverTheWhole) {
  std::vector<uint8_t> bytes(200);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 151 + 3);
  const uint32_t whole = LevelChecksum(0x65B5A2C0, bytes.data(), static_cast<int64_t>(bytes.size()));
  for (size_t step = 1; step <= 40; ++step) {
    std::vector<OutputPiece> pieces;
    for (size_t at = 0, i = 0; at < bytes.size(); ++i) {
      const size_t size = i % 3 == 0 ? 0 : std::min(1 + (i * step) % 37, bytes.size() - at);
      pieces.push_back(OutputPiece{bytes.data() + at, size});
      at += size;
    }
    EXPECT_EQ(LevelChecksum(0x65B5A2C0, pieces), whole) << step;
  }
  EXPECT_EQ(LevelChecksum(9, std::span<const OutputPiece>()), 9u);
}

}  // namespace

namespace {

std::vector<uint8_t> RandomBytes(std::mt19937_64& random, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// Folding is a copy of the rule for speed: the table says what it must give, for every length across the
// blocks of 16 and 64 bytes and a few long ones, from any seed and any start address.
TEST(LevelChecksumTest, FoldingGivesTheTablesValue) {
  if (!CanFoldChecksum()) GTEST_SKIP() << "no carry-less multiplication in this build or on this processor";
  std::mt19937_64 random(27);
  const std::vector<uint8_t> bytes = RandomBytes(random, (1 << 20) + 64);
  const auto agree = [&](int64_t length) {
    const size_t start = random() % 64;
    const auto seed = static_cast<uint32_t>(random());
    const uint8_t* p = bytes.data() + start;
    EXPECT_EQ(LevelChecksum(ChecksumWay::kFolding, seed, p, length),
              LevelChecksum(ChecksumWay::kTable, seed, p, length))
        << length << " bytes from " << start << ", seed " << seed;
  };
  for (int64_t length = 0; length <= 300; ++length)
    for (int k = 0; k < 4; ++k) agree(length);
  for (int64_t length : {1000, 4096 + 13, 65536 + 48, 1 << 20}) agree(length);
}

// The level's own use: the checksum chained over its pieces, long and short ones cut at random, is the
// table's over the whole.
TEST(LevelChecksumTest, ChainedOverPiecesCutAtRandomItIsTheTablesOverTheWhole) {
  std::mt19937_64 random(36);
  const std::vector<uint8_t> bytes = RandomBytes(random, 20000);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<size_t> cuts{0, bytes.size()};
    for (size_t k = random() % 24; k > 0; --k) cuts.push_back(random() % (bytes.size() + 1));
    std::sort(cuts.begin(), cuts.end());
    std::vector<OutputPiece> pieces;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) pieces.push_back({bytes.data() + cuts[i], cuts[i + 1] - cuts[i]});
    const auto seed = static_cast<uint32_t>(random());
    EXPECT_EQ(LevelChecksum(seed, pieces),
              LevelChecksum(ChecksumWay::kTable, seed, bytes.data(), static_cast<int64_t>(bytes.size())))
        << "trial " << trial;
  }
}

}  // namespace
