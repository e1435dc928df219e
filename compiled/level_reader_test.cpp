#include "compiled/level_reader.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

std::vector<uint8_t> ValidFile() {
  static const uint8_t block[12] = {0xFE, 0xFF, 0xFF, 0xFF};
  LevelDocument doc(u"关卡", u"D\n", u"0.16j", u"A");
  doc.AddBlock(1, 12, block);
  return doc.Serialize(0x65B5A2C0);
}

TEST(LevelReaderTest, ReadsBackWhatCompileWrote) {
  const auto result = ReadCompiledLevel(ValidFile());
  ASSERT_TRUE(std::holds_alternative<CompiledLevel>(result));
  const CompiledLevel& level = std::get<CompiledLevel>(result);
  EXPECT_EQ(level.timeStamp, 0x65B5A2C0u);
  EXPECT_TRUE(level.ChecksumValid());
  EXPECT_EQ(level.levelName, u"关卡");
  EXPECT_EQ(level.version, u"0.16j");
  EXPECT_EQ(level.description, u"D\n");
  EXPECT_EQ(level.author, u"A");
  ASSERT_EQ(level.blocks.size(), 1u);
  EXPECT_EQ(level.blocks[0].id, 1);
  EXPECT_EQ(level.blocks[0].bytes.size(), 12u);
}

TEST(LevelReaderTest, AWrongChecksumIsReadAndReported) {
  auto file = ValidFile();
  file.back() ^= 0x01;
  const auto result = ReadCompiledLevel(file);
  ASSERT_TRUE(std::holds_alternative<CompiledLevel>(result));
  EXPECT_FALSE(std::get<CompiledLevel>(result).ChecksumValid());
}

struct Damage {
  const char* name;
  std::vector<uint8_t> (*make)();
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedLevelTest : public testing::TestWithParam<Damage> {};

TEST_P(DamagedLevelTest, IsRefusedWithAMessage) {
  const auto result = ReadCompiledLevel(GetParam().make());
  ASSERT_TRUE(std::holds_alternative<LevelReadError>(result));
  EXPECT_FALSE(std::get<LevelReadError>(result).message.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Classes, DamagedLevelTest,
    testing::Values(
        Damage{"empty", [] { return std::vector<uint8_t>(); }},
        Damage{"too_short", [] { return std::vector<uint8_t>(20, 0); }},
        Damage{"wrong_magic",
               [] {
                 auto f = ValidFile();
                 f[10] = 'x';
                 return f;
               }},
        Damage{"cut_inside_a_text",  // the level name's count says 9 units
               [] {
                 auto f = ValidFile();
                 f[26] = 9;
                 return std::vector<uint8_t>(f.begin(), f.begin() + 33);
               }},
        Damage{"cut_inside_a_block",
               [] {
                 auto f = ValidFile();
                 f.erase(f.end() - 10, f.end() - 4);
                 return f;
               }},
        Damage{"block_size_past_the_end",
               [] {
                 auto f = ValidFile();
                 f[f.size() - 4 - 12 - 4] = 0x7F;  // size 0x7F00000C... high byte
                 f[f.size() - 4 - 12 - 1] = 0x01;
                 return f;
               }},
        Damage{"negative_block_size",
               [] {
                 auto f = ValidFile();
                 f[f.size() - 4 - 12 - 1] = 0x80;
                 return f;
               }},
        Damage{"bad_utf8_lead",
               [] {
                 auto f = ValidFile();
                 f[28] = 0xF8;  // inside the level name
                 return f;
               }},
        Damage{"continuation_byte_out_of_range",
               [] {
                 auto f = ValidFile();
                 f[29] = 0x21;  // the second byte of 关 (E5 85 B3)
                 return f;
               }},
        Damage{"overlong_form", [] {
                 // "A" written in two bytes (C1 81) where a compiler writes one.
                 auto f = ValidFile();
                 f.erase(f.begin() + 26, f.begin() + 34);
                 const uint8_t name[] = {0x01, 0x00, 0xC1, 0x81};
                 f.insert(f.begin() + 26, name, name + 4);
                 return f;
               }}));

}  // namespace
