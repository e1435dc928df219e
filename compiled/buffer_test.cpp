/*
 * Checks Buffer by comparing its contents, as hex text, with bytes worked out by hand. Plain tests
 * and the parameterised text cases start from an empty, aligned buffer, while a fixture starts
 * three bits into a byte to reach the splitting paths. Cursor and bit length are checked beside
 * the bytes, because the hex alone can't show how many bits of the last byte count.
 */
#include "compiled/buffer.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

std::string Bytes(const Buffer& b) { return ToHex(b.Data(), b.Size()); }

TEST(BufferTest, IntegersAreLittleEndian) {
  Buffer b;
  b.PutInt16(20);
  b.PutInt32(0x12345678);
  b.PutInt32(-2);
  EXPECT_EQ(Bytes(b), "14 00 78 56 34 12 FE FF FF FF");
  EXPECT_EQ(b.ByteCount(), 10);
}

TEST(BufferTest, NewBufferIsEmptyAndNonPositiveCountsWriteNothing) {
  Buffer b;
  EXPECT_EQ(b.ByteCount(), 0);
  const uint8_t data[] = {1, 2};
  b.PutBytes(data, 0);
  b.PutBytes(data, -5);
  EXPECT_EQ(b.Size(), 0u);
  EXPECT_EQ(b.BitLength(), 0);
}

struct TextCase {
  std::u16string text;
  std::string bytes;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case as its expected
// bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.bytes; }

class BufferTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(BufferTextTest, WritesUnitCountThenOneToThreeBytesPerUnit) {
  Buffer b;
  b.PutUtf8String(GetParam().text);
  EXPECT_EQ(Bytes(b), GetParam().bytes);
  EXPECT_EQ(b.BitLength(), static_cast<int32_t>(b.Size() * 8));
}

// The third case sits on the edges of the length ranges: 7F takes one byte, 80 and 7FF two, 800
// and FFFF three. Its NUL is added separately because building a string from a literal stops at
// the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, BufferTextTest,
    testing::Values(TextCase{u"", "00 00"},
                    TextCase{u"A\u00E9\u4E2D\U0001F600", "05 00 41 C3 A9 E4 B8 AD ED A0 BD ED B8 80"},
                    TextCase{std::u16string(u"\u007F\u0080\u07FF\u0800\uFFFF") + u'\0',
                             "06 00 7F C2 80 DF BF E0 A0 80 EF BF BF 00"},
                    TextCase{u"关卡", "02 00 E5 85 B3 E5 8D A1"}, TextCase{u"0.16j", "05 00 30 2E 31 36 6A"}));

// A buffer holding 05 with three valid bits: later writes split over two bytes.
class UnalignedBufferTest : public testing::Test {
 protected:
  void SetUp() override { b.ResetForTest({0x05}, 3); }
  Buffer b;
};

TEST_F(UnalignedBufferTest, Int16SplitsEachByte) {
  // CD goes first, leaving 06 in the second byte; AB then adds 58 to make 5E and carries 05.
  b.PutInt16(0xABCD);
  EXPECT_EQ(Bytes(b), "6D 5E 05");
  EXPECT_EQ(b.WriteCursor(), 19);
  EXPECT_EQ(b.BitLength(), 19);
}

TEST_F(UnalignedBufferTest, BytesSplitEachByte) {
  const uint8_t data[] = {0x81, 0x42};
  // Off a boundary, PutBytes goes byte by byte: 81 gives 08 | 05 = 0D and carries 04, then 42
  // gives 10 | 04 = 14 and carries 02.
  b.PutBytes(data, 2);
  EXPECT_EQ(Bytes(b), "0D 14 02");
  EXPECT_EQ(b.BitLength(), 19);
}

TEST_F(UnalignedBufferTest, TextAlignsFirstLeavingUnwrittenBitsZero) {
  b.PutUtf8String(u"A");
  EXPECT_EQ(Bytes(b), "05 01 00 41");
  EXPECT_EQ(b.WriteCursor(), 32);
  EXPECT_EQ(b.BitLength(), 32);
}

TEST(BufferTest, Utf8StringLengthMatchesWhatIsWritten) {
  const std::u16string text = u"A\u00E9\u4E2D\U0001F600";
  Buffer b;
  b.PutUtf8String(text);
  // The 2 is the unit count's own bytes, which the function leaves out: 1 + 2 + 3 + 3 + 3 = 12,
  // and 14 are written.
  EXPECT_EQ(Utf8StringLength(text) + 2, b.ByteCount());
}

}  // namespace
