/*
 * Checks that ReadCompiledLevel gives back what LevelDocument serialized, and that a file cut
 * short, altered or of another kind is told apart from an intact one. ValidFile builds a level of
 * 81 bytes, which the tests read whole, cut, or overwrite at offsets counted from its layout. A
 * file with a recognised start must come back as a CompiledLevel holding what precedes the damage,
 * otherwise as a LevelReadError. Changing a text or block in ValidFile shifts the offsets the
 * damage table relies on.
 */
#include "compiled/level_reader.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

const uint8_t kWaveBlock[12] = {0xFE, 0xFF, 0xFF, 0xFF};

// 关卡 / 0.16j / D\n / A, then block 1 (12 bytes) and block 2 (0 bytes).
std::vector<uint8_t> ValidFile() {
  // The constructor takes the description before the version, while the file stores the version
  // second and the description third, after a zero byte.
  LevelDocument doc(u"关卡", u"D\n", u"0.16j", u"A");
  doc.AddBlock(1, 12, kWaveBlock);
  doc.AddBlock(2, 0, kWaveBlock);
  return doc.Serialize(0x65B5A2C0);
}
// 26 bytes of stamp and magic, level name 2 + 6, version 2 + 5, one zero byte, description 2 + 2
// and author 2 + 1 make 49; each text has a two-byte count in front.
constexpr size_t kTextsEnd = 26 + 8 + 7 + 1 + 4 + 3;  // where the first block starts
constexpr size_t kFirstBlockEnd = kTextsEnd + 8 + 12;

TEST(LevelReaderTest, ReadsBackWhatCompileWrote) {
  const auto result = ReadCompiledLevel(ValidFile());
  ASSERT_TRUE(std::holds_alternative<CompiledLevel>(result));
  const CompiledLevel& level = std::get<CompiledLevel>(result);
  EXPECT_EQ(level.timeStamp, 0x65B5A2C0u);
  EXPECT_TRUE(level.Intact());
  EXPECT_EQ(level.textsRead, 4);
  EXPECT_EQ(level.levelName, u"关卡");
  EXPECT_EQ(level.version, u"0.16j");
  EXPECT_EQ(level.description, u"D\n");
  EXPECT_EQ(level.author, u"A");
  ASSERT_EQ(level.BlockCount(), 2u);
  std::vector<std::pair<BlockId, std::vector<uint8_t>>> blocks;
  for (const CompiledBlock b : level.Blocks())
    blocks.emplace_back(b.id, std::vector<uint8_t>(b.bytes.begin(), b.bytes.end()));
  EXPECT_EQ(blocks, (std::vector<std::pair<BlockId, std::vector<uint8_t>>>{
                        {1, std::vector<uint8_t>(kWaveBlock, kWaveBlock + 12)}, {2, {}}}));
  // An empty block is found with an empty span, while an id that is not in the file gives no value
  // at all.
  ASSERT_TRUE(level.Block(2));
  EXPECT_TRUE(level.Block(2)->bytes.empty());
  EXPECT_FALSE(level.Block(0));
  // A copy's blocks are its own bytes.
  const CompiledLevel copy = level;
  // The blocks are kept as offsets into the vector, so they follow the copy; stored pointers would
  // still lead into `level`.
  EXPECT_NE(copy.Block(1)->bytes.data(), level.Block(1)->bytes.data());
  EXPECT_EQ(copy.Block(1)->bytes[0], 0xFE);
}

TEST(LevelReaderTest, AWrongChecksumIsReadWholeAndReported) {
  auto file = ValidFile();
  file.back() ^= 0x01;
  const CompiledLevel level = std::get<CompiledLevel>(ReadCompiledLevel(file));
  EXPECT_FALSE(level.ChecksumValid());
  EXPECT_FALSE(level.damage);
  EXPECT_FALSE(level.Intact());
  EXPECT_EQ(level.BlockCount(), 2u);
}

// Every prefix of a level and every single-bit flip is noticed: none reads as intact.
TEST(LevelReaderTest, NoCutAndNoFlippedBitReadsAsIntact) {
  for (const std::vector<uint8_t>& whole : {ValidFile(), ReadBytes(DIY2LVB_SOURCE_DIR "/examples/demo.lvb")}) {
    // The uncut file is left out. Sizes below 30 give a LevelReadError, so either outcome counts
    // as noticed.
    for (size_t size = 0; size < whole.size(); ++size) {
      const auto result =
          ReadCompiledLevel(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
      const auto* level = std::get_if<CompiledLevel>(&result);
      EXPECT_TRUE(!level || !level->Intact()) << "cut to " << size << " bytes";
    }
    for (size_t bit = 0; bit < whole.size() * 8; ++bit) {
      auto file = whole;
      // % binds tighter than <<, so bit 13 flips 0x20 in byte 1.
      file[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
      const auto result = ReadCompiledLevel(file);
      const auto* level = std::get_if<CompiledLevel>(&result);
      EXPECT_TRUE(!level || !level->Intact()) << "bit " << bit;
    }
  }
}

// One way to spoil ValidFile, with what must survive. For a text or block that cannot be read
// whole, the offset is its start, not the byte where the data ran out.
struct Damage {
  const char* name;
  std::vector<uint8_t> (*make)();
  size_t offset;  // where the reading stops
  int textsRead;  // what was read before it
  size_t blocksRead;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedLevelTest : public testing::TestWithParam<Damage> {};

TEST_P(DamagedLevelTest, KeepsWhatComesBeforeTheDamageAndSaysWhere) {
  const auto result = ReadCompiledLevel(GetParam().make());
  ASSERT_TRUE(std::holds_alternative<CompiledLevel>(result));
  const CompiledLevel& level = std::get<CompiledLevel>(result);
  ASSERT_TRUE(level.damage);
  EXPECT_FALSE(level.damage->message.empty());
  EXPECT_EQ(level.damage->offset, GetParam().offset);
  EXPECT_EQ(level.textsRead, GetParam().textsRead);
  EXPECT_EQ(level.BlockCount(), GetParam().blocksRead);
  size_t walked = 0;
  for (const CompiledBlock b : level.Blocks()) walked += b.id == 1 || b.id == 2;
  EXPECT_EQ(walked, GetParam().blocksRead);
  EXPECT_EQ(level.levelName, GetParam().textsRead >= 1 ? u"关卡" : u"");
}

// The reader takes the last four bytes of whatever is left as the checksum, which is why the cases
// below write their sizes as the wanted payload plus 4.
std::vector<uint8_t> Cut(size_t size) {
  auto f = ValidFile();
  f.resize(size);
  return f;
}

// In the first case 35 bytes leave a payload of 31, which ends after 5 of the level name's 8
// bytes, so the offset stays at 26 and no text counts as read.
INSTANTIATE_TEST_SUITE_P(
    Classes, DamagedLevelTest,
    testing::Values(Damage{"cut_inside_the_level_name", [] { return Cut(26 + 5 + 4); }, 26, 0, 0},
                    Damage{"cut_inside_the_first_block_header", [] { return Cut(kTextsEnd + 4 + 4); }, kTextsEnd, 4, 0},
                    Damage{"cut_inside_the_first_block", [] { return Cut(kTextsEnd + 8 + 6 + 4); }, kTextsEnd, 4, 0},
                    Damage{"cut_inside_the_second_block_header", [] { return Cut(kFirstBlockEnd + 2 + 4); },
                           kFirstBlockEnd, 4, 1},
                    Damage{"block_size_past_the_end",
                           [] {
                             auto f = ValidFile();
                             f[kTextsEnd + 7] = 0x01;  // size 0x0100000C
                             return f;
                           },
                           kTextsEnd, 4, 0},
                    Damage{"negative_block_size",
                           [] {
                             auto f = ValidFile();
                             // Sets the top bit of the size field, turning 0 into 0x80000000,
                             // which is negative as a signed 32-bit value.
                             f[kFirstBlockEnd + 7] = 0x80;
                             return f;
                           },
                           kFirstBlockEnd, 4, 1},
                    Damage{"no_zero_byte_after_the_version",
                           [] {
                             auto f = ValidFile();
                             f[26 + 8 + 7] = 0x20;
                             return f;
                           },
                           26 + 8 + 7, 2, 0},
                    Damage{"bad_utf8_lead",
                           [] {
                             auto f = ValidFile();
                             f[28] = 0xF8;  // inside the level name
                             return f;
                           },
                           26, 0, 0},
                    Damage{"continuation_byte_out_of_range",
                           [] {
                             auto f = ValidFile();
                             f[29] = 0x21;  // the second byte of 关 (E5 85 B3)
                             return f;
                           },
                           26, 0, 0},
                    Damage{"overlong_form_in_the_author",
                           [] {
                             // "A" written in two bytes (C1 81) where a compiler writes one.
                             auto f = ValidFile();
                             // The count stays 1 since it counts units, not bytes; the author
                             // grows from 3 to 4 bytes and still starts at 46.
                             f.erase(f.begin() + kTextsEnd - 3, f.begin() + kTextsEnd);
                             const uint8_t name[] = {0x01, 0x00, 0xC1, 0x81};
                             f.insert(f.begin() + kTextsEnd - 3, name, name + 4);
                             return f;
                           },
                           kTextsEnd - 3, 3, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LevelReaderTest, AFileThatIsNoLevelIsRefused) {
  auto wrongMagic = ValidFile();
  wrongMagic[10] = 'x';
  // 29 is one byte less than the smallest level, so Cut(29) fails on length although its magic is
  // right. Byte 10 lies inside the magic, which fills offsets 4 to 25.
  for (const auto& file : {std::vector<uint8_t>(), std::vector<uint8_t>(29, 0), Cut(29), wrongMagic}) {
    const auto result = ReadCompiledLevel(file);
    ASSERT_TRUE(std::holds_alternative<LevelReadError>(result)) << file.size();
    EXPECT_FALSE(std::get<LevelReadError>(result).message.empty());
  }
}

}  // namespace
