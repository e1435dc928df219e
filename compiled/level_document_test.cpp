/*
 * Pins the compiled format to exact bytes and checks the size limit on both sides of its edge.
 * Small documents are serialized at a fixed time stamp and compared as hex, while Compile is run
 * against temporary folders with a clock that the test supplies. The limit tests register sizes
 * with null data, which works because the size check adds up lengths without reading any block.
 */
#include "compiled/level_document.h"

#include <gtest/gtest.h>

#include <limits>

#include "compiled/buffer.h"
#include "test_support.h"

namespace {

constexpr uint32_t kTimeStamp = 0x65B5A2C0;
// The order in the file differs from the constructor's: the version comes second, before the
// description. Each text carries a 16-bit byte length, low byte first.
const std::string kHeader =  // time stamp, magic, "L", "0.16j", zero byte, "D", "A"
    "C0 A2 B5 65 14 00 " + ToHex(std::string_view("TessarovindalLVBFile")) +
    " 01 00 4C 05 00 30 2E 31 36 6A 00 01 00 44 01 00 41";

LevelDocument SmallDocument() { return LevelDocument(u"L", u"D", u"0.16j", u"A"); }

TEST(LevelDocumentTest, OneBlockGivesThe67ByteFile) {
  // Kept in a named variable because the document stores only a pointer to these bytes, which
  // Serialize reads later.
  const auto block = FromHex("FE FF FF FF 00 00 00 00 00 00 00 00");
  LevelDocument doc = SmallDocument();
  doc.AddBlock(1, 12, block.data());
  const auto file = doc.Serialize(kTimeStamp);
  EXPECT_EQ(ToHex(file), kHeader + " 01 00 00 00 0C 00 00 00 FE FF FF FF 00 00 00 00 00 00 00 00 61 52 66 42");
  // 43 bytes of header, 8 of id and size, 12 of data and 4 of checksum.
  EXPECT_EQ(doc.CompiledSize(), 67);
}

TEST(LevelDocumentTest, NoBlockGivesThe47ByteFile) {
  const auto file = SmallDocument().Serialize(kTimeStamp);
  EXPECT_EQ(ToHex(file), kHeader + " 55 8A 2F EE");
}

TEST(LevelDocumentTest, BlocksAreWrittenInAscendingIdAndTheFirstRegistrationStays) {
  const uint8_t a[] = {0xA0}, b[] = {0xB0, 0xB1}, c[] = {0xC0}, other[] = {0xEE, 0xEE, 0xEE};
  LevelDocument doc(u"", u"", u"0.16j", u"");
  doc.AddBlock(2, 1, c);
  doc.AddBlock(0, 1, a);
  doc.AddBlock(1, 2, b);
  doc.AddBlock(1, 3, other);
  doc.AddBlock(-1, 0, nullptr);  // ids order as signed numbers; size 0 has no bytes
  const auto file = doc.Serialize(0);
  // With three empty texts the header is 27 + 4 * 2 + 5 = 40 bytes, so this cuts out just the
  // blocks, leaving off the checksum.
  const std::string blocks(ToHex(std::vector<uint8_t>(file.begin() + 40, file.end() - 4)));
  EXPECT_EQ(blocks,
            "FF FF FF FF 00 00 00 00 "
            "00 00 00 00 01 00 00 00 A0 "
            "01 00 00 00 02 00 00 00 B0 B1 "
            "02 00 00 00 01 00 00 00 C0");
}

TEST(LevelDocumentTest, CompileWritesTheFileWithTheClocksTimeStamp) {
  const std::string path = MakeTempFolder() + "/out.lvb";
  const auto block = FromHex("FE FF FF FF 00 00 00 00 00 00 00 00");
  LevelDocument doc = SmallDocument();
  doc.AddBlock(1, 12, block.data());
  EXPECT_FALSE(Compile(doc, path, [] { return int64_t{0x1'65B5A2C0}; }));  // low 32 bits
  EXPECT_EQ(ReadBytes(path), doc.Serialize(kTimeStamp));
}

TEST(LevelDocumentTest, TwoSecondsApartDifferOnlyInTimeStampAndChecksum) {
  const auto first = SmallDocument().Serialize(100), second = SmallDocument().Serialize(101);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_NE(first, second);
  // The first 4 and last 4 bytes are left out: the time stamp is stored in front and also seeds
  // the checksum at the end.
  EXPECT_EQ(std::vector<uint8_t>(first.begin() + 4, first.end() - 4),
            std::vector<uint8_t>(second.begin() + 4, second.end() - 4));
}

TEST(LevelDocumentTest, ALevelPastTheBufferLimitIsRefusedBeforeAnythingIsRead) {
  // The block's bytes are never touched: the size alone decides.
  LevelDocument doc = SmallDocument();
  doc.AddBlock(1, std::numeric_limits<int32_t>::max(), nullptr);
  EXPECT_FALSE(doc.FitsInCompiledFile());
  const std::string path = MakeTempFolder() + "/out.lvb";
  const auto failure = Compile(doc, path);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, CompileFailure::Kind::kTooLarge);
  EXPECT_TRUE(ReadBytes(path).empty());
}

TEST(LevelDocumentTest, TheLargestLevelThatFitsIsAccepted) {
  LevelDocument doc = SmallDocument();
  // The checksum does not count towards the limit, and the block's own id and size take 8, so this
  // block fills the limit to the last byte.
  const int64_t room = Buffer::kMaxBytes - (doc.CompiledSize() - 4) - 8;
  doc.AddBlock(1, static_cast<int32_t>(room), nullptr);
  EXPECT_TRUE(doc.FitsInCompiledFile());
  // A fresh document is needed, since a second registration of id 1 would be dropped and the old
  // size kept.
  doc = SmallDocument();
  doc.AddBlock(1, static_cast<int32_t>(room + 1), nullptr);
  EXPECT_FALSE(doc.FitsInCompiledFile());
}

}  // namespace
