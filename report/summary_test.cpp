/*
 * Checks the summary against the demo level in examples, first as it is, then rebuilt without
 * blocks and with a broken checksum. Shown flattens the lines to one string, so labels, values and
 * order are compared at once.
 */
#include "report/summary.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

std::u16string Shown(const std::vector<SummaryLine>& lines) {
  std::u16string out;
  for (const SummaryLine& l : lines) out += l.label + u"=" + l.value + u"\n";
  return out;
}

CompiledLevel Demo() {
  auto read = ReadCompiledLevel(ReadBytes(std::string(DIY2LVB_SOURCE_DIR) + "/examples/demo.lvb"));
  // A level that cannot be read is reported here; std::get then throws, which ends the test.
  EXPECT_TRUE(std::holds_alternative<CompiledLevel>(read));
  return std::get<CompiledLevel>(std::move(read));
}

TEST(SummaryTest, SaysWhatTheDemoLevelHolds) {
  EXPECT_EQ(Shown(SummarizeLevel(Demo())),
            u"关卡名=迷雾中的花园\n作者名=小林\n关卡简介=第一次来到枫威湖？\n守住五条路，别让僵尸进屋。\n"
            u"关卡背景=枫威湖\n关卡难度=Medium\n波数=4 波，8 只僵尸，2 个旗帜波\n开始阳光=150\n"
            u"卡槽数量=6\n卡槽卡片=豌豆射手、向日葵\n时间戳=1797897623（2026-12-22T00:00:23Z）\n校验和=正确\n");
}

TEST(SummaryTest, LeavesOutWhatDoesNotDecodeAndSaysWhenTheChecksumIsWrong) {
  const CompiledLevel demo = Demo();
  const LevelDocument texts(demo.levelName, demo.description, demo.version, demo.author);  // no blocks
  CompiledLevel level = std::get<CompiledLevel>(ReadCompiledLevel(texts.Serialize(demo.timeStamp)));
  // Flipping one bit is sure to make the stored checksum differ from the one read.
  level.storedChecksum ^= 1;
  EXPECT_EQ(Shown(SummarizeLevel(level)),
            u"关卡名=迷雾中的花园\n作者名=小林\n关卡简介=第一次来到枫威湖？\n守住五条路，别让僵尸进屋。\n"
            u"时间戳=1797897623（2026-12-22T00:00:23Z）\n校验和=不正确\n");
}

}  // namespace
