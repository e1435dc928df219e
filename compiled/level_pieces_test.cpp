/*
 * Checks that a level split into pieces is the same file as the level taken whole. Example files
 * are read, rebuilt as documents and compared with the originals, joined and written to disk; a
 * made-up document then has its stored checksum recomputed over the joined bytes. The last test
 * covers a level beyond the size limit.
 */
#include "compiled/level_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "compiled/level_checksum.h"
#include "compiled/level_reader.h"
#include "test_support.h"

namespace {

// The example levels (written before the file came in pieces) read back and
// put together again: the pieces give them byte for byte, each block's
// bytes straight from where they stand, and written as pieces the same file.
TEST(LevelPiecesTest, TheExampleLevelsComeBackByteForByteFromTheirPieces) {
  for (const char* name : {"demo.lvb", "large.lvb"}) {
    const std::vector<uint8_t> file = ReadBytes(std::string(DIY2LVB_SOURCE_DIR "/examples/") + name);
    const auto read = ReadCompiledLevel(file);
    ASSERT_TRUE(std::holds_alternative<CompiledLevel>(read)) << name;
    const CompiledLevel& level = std::get<CompiledLevel>(read);
    // A damaged example would yield only part of its blocks, and the comparisons below would then
    // say nothing about the pieces.
    ASSERT_TRUE(level.Intact()) << name;
    LevelDocument document(level.levelName, level.description, level.version, level.author);
    // The document points into the bytes held by `level`, which therefore has to outlive both it
    // and the pieces.
    for (const CompiledBlock block : level.Blocks())
      document.AddBlock(block.id, static_cast<int32_t>(block.bytes.size()), block.bytes.data());

    const LevelPieces pieces(document, level.timeStamp);
    EXPECT_EQ(pieces.Joined(), file) << name;
    EXPECT_EQ(document.Serialize(level.timeStamp), file) << name;
    for (const auto& [id, ref] : document.Blocks()) {
      const uint8_t* record = ref.data;
      // Comparing addresses rather than contents shows that the block was not copied. Empty blocks
      // are excused below because they get no data piece.
      const bool pointed = std::any_of(pieces.Pieces().begin(), pieces.Pieces().end(),
                                       [record](const OutputPiece& p) { return p.data == record; });
      EXPECT_TRUE(ref.size == 0 || pointed) << name << " block " << id;
    }
    const std::string path = MakeTempFolder() + "/" + name;
    // The clock returns the stamp read from the example, as any other time would change both the
    // first four bytes and the checksum.
    EXPECT_FALSE(Compile(document, path, [&] { return int64_t{level.timeStamp}; })) << name;
    EXPECT_EQ(ReadBytes(path), file) << name;
  }
}

// The checksum the pieces carry is the one over the whole file before it.
TEST(LevelPiecesTest, TheChecksumChainedOverThePiecesIsTheOneOverTheWholeFile) {
  std::vector<uint8_t> big(100003);
  // The shifted term keeps the data from repeating every 256 bytes: index 0 gives 0, index 512
  // gives 1. The length, 100003, is 3 more than a multiple of 16, so the checksum's leftover bytes
  // are exercised too.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i ^ (i >> 9));
  const uint8_t one[] = {7};
  LevelDocument document(u"迷雾中的花园", u"第一次来到枫威湖？", u"0.16j", u"小林");
  document.AddBlock(3, static_cast<int32_t>(big.size()), big.data());
  document.AddBlock(1, 1, one);
  // Adds an id and size to the file with no data after them, so the chain meets a block without a
  // data piece.
  document.AddBlock(2, 0, nullptr);
  for (const uint32_t timeStamp : {0u, 0x65B5A2C0u, 0xFFFFFFFFu}) {
    const std::vector<uint8_t> file = LevelPieces(document, timeStamp).Joined();
    ASSERT_EQ(static_cast<int64_t>(file.size()), document.CompiledSize());
    // The last four bytes hold the checksum itself and are left out.
    const uint32_t whole = LevelChecksum(timeStamp, file.data(), static_cast<int64_t>(file.size()) - 4);
    uint32_t stored = 0;
    // Reassembles the stored value lowest byte first, as the file holds it.
    for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(file[file.size() - 4 + i]) << (8 * i);
    EXPECT_EQ(stored, whole) << timeStamp;
  }
}

TEST(LevelPiecesTest, ALevelTooLargeForTheFormatHasNoPieces) {
  LevelDocument document(u"L", u"D", u"0.16j", u"A");
  document.AddBlock(1, std::numeric_limits<int32_t>::max(), nullptr);
  EXPECT_FALSE(CompiledPieces(document, [] { return int64_t{0}; }));
}

}  // namespace
