#include "report/decompile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "description/read_description.h"
#include "test_support.h"

namespace {

// Compiles a description in memory with a fixed time stamp.
std::optional<std::vector<uint8_t>> CompileBytes(std::string_view description) {
  const DescriptionFile file = DescriptionFile::FromBytes(description);
  DescribedLevel run;
  if (ReadDescription(file, run)) return std::nullopt;
  return run.document->Serialize(0x65B5A2C0);
}

bool SameButStampAndChecksum(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return a.size() == b.size() && a.size() >= 8 && std::equal(a.begin() + 4, a.end() - 4, b.begin() + 4);
}

// decompile, then compile: the same level, time stamp and checksum aside.
::testing::AssertionResult RoundTrips(const std::vector<uint8_t>& compiled) {
  const auto level = ReadCompiledLevel(compiled);
  if (!std::holds_alternative<CompiledLevel>(level)) return ::testing::AssertionFailure() << "unreadable";
  const auto written = WriteDescription(std::get<CompiledLevel>(level));
  if (const auto* problem = std::get_if<std::u16string>(&written))
    return ::testing::AssertionFailure() << "not describable: " << Gbk(*problem);
  const auto again = CompileBytes(std::get<WrittenDescription>(written).bytes);
  if (!again) return ::testing::AssertionFailure() << "the description does not compile";
  if (!SameButStampAndChecksum(*again, compiled)) return ::testing::AssertionFailure() << "different bytes";
  return ::testing::AssertionSuccess();
}

TEST(DescriptionWriterTest, EveryExampleRoundTrips) {
  for (const char* name : {"demo", "large"})
    EXPECT_TRUE(RoundTrips(ReadBytes(std::string(DIY2LVB_SOURCE_DIR "/examples/") + name + ".lvb"))) << name;
}

TEST(DescriptionWriterTest, EveryAcceptanceLevelRoundTrips) {
  const std::filesystem::path expected = DIY2LVB_SOURCE_DIR "/../shared/acceptance/expected";
  if (!std::filesystem::is_directory(expected)) GTEST_SKIP() << "no acceptance cases beside the project";
  int levels = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(expected)) {
    if (entry.path().extension() != ".lvb") continue;
    EXPECT_TRUE(RoundTrips(ReadBytes(entry.path().string()))) << entry.path();
    ++levels;
  }
  EXPECT_GT(levels, 50);
}

// Seeded descriptions with everything a level may hold, some of it awkward.
std::u16string RandomLevel(std::mt19937& random) {
  const auto pick = [&](const std::vector<std::u16string>& from) { return from[random() % from.size()]; };
  const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const std::vector<std::u16string> texts = {u"第一关",        u"Level 1",     u" 前后有空格 ", u"\"引号\"",
                                             u"'单引号'",      u"a<br/>b",     u"<br/>",        u"x=y;z",
                                             u"#注释不是注释", u"\u00E9\u20AC"};
  const std::vector<std::u16string> scenes = {u"潜意识场景", u"逻辑场景", u"枫威入口", u"枫威瀑布", u"枫威湖",
                                              u"枫威水帘洞", u"迷蒙之沼", u"迷蒙神隐", u"凌绽原野"};
  const std::vector<std::u16string> zombies = {u"普通僵尸",   u"摇旗僵尸",   u"旗帜僵尸", u"路障星仪僵尸", u"星仪僵尸",
                                               u"路障僵尸",   u"持铁桶僵尸", u"铁桶僵尸", u"撑魅惑杆僵尸", u"撑杆僵尸",
                                               u"萤火虫僵尸", u"弓箭僵尸",   u"女巫僵尸", u"永动轮僵尸"};
  const std::vector<std::u16string> plants = {
      u"豌豆射手", u"向日葵", u"樱桃炸弹", u"坚果墙",     u"荷叶",     u"车前草",   u"猫丝子",   u"荷鲁斯",
      u"光菱角",   u"白隅兰", u"闪电芦苇", u"苹果鼓瑟手", u"滇池牡丹", u"土豆地雷", u"不是植物", u""};
  const auto number = [&](int lo, int hi) {
    const int n = lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1));
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  };
  const auto list = [&](int items) {
    std::u16string v;
    for (int i = 0; i < items; ++i) v += (i ? u"," : u"") + pick(plants);
    return v;
  };
  std::u16string d = u"[文件信息]\n关卡名=" + pick(texts) + u"\n作者名=" + pick(texts) + u"\n关卡简介=" + pick(texts) +
                     u"\n[基础信息]\n关卡背景=" + pick(scenes) + u"\n关卡难度=" +
                     pick({u"Easy", u"Medium", u"Hard", u"Impossible", u"Unbalanced"}) + u"\n";
  if (chance(50)) d += u"所选路线=" + pick({u"导向蓟线", u"别的路"}) + u"\n";
  for (const char16_t* key : {u"卡槽虚无", u"推车虚无", u"阳光虚无", u"加点虚无"})
    if (chance(50)) d += std::u16string(key) + u"=" + pick({u"是", u"否"}) + u"\n";
  for (const char16_t* key : {u"卡槽加点", u"阳光加点", u"推车加点", u"被动加点", u"主动加点", u"开始阳光"})
    if (chance(50)) d += std::u16string(key) + u"=" + number(-100, 1000) + u"\n";
  const int waves = static_cast<int>(random() % 12) - 2;
  d += u"[波数信息]\n关卡总波数=" + number(waves, waves) + u"\n";
  for (int w = 1; w <= waves + 1; ++w) {
    const int count = static_cast<int>(random() % 6);
    for (int z = 1; z <= count; ++z) {
      if (chance(10)) continue;  // a gap
      const std::u16string prefix = u"第" + number(w, w) + u"波僵尸" + number(z, z);
      d += prefix + u"类型=" + pick(zombies) + u"\n";
      if (chance(70)) d += prefix + u"行数=" + number(-1, 6) + u"\n";
    }
  }
  d += u"[卡片信息]\n";
  if (chance(50)) d += u"卡槽数量=" + number(0, 12) + u"\n";
  if (chance(50)) d += u"不启用选卡=" + pick({u"是", u"否"}) + u"\n";
  if (chance(50)) d += u"不预览僵尸=" + pick({u"是", u"否"}) + u"\n";
  for (const char16_t* key : {u"卡槽卡片", u"禁用卡片", u"未拥有卡片", u"强制携带卡片"})
    if (chance(60)) d += std::u16string(key) + u"=" + list(static_cast<int>(random() % 10)) + u"\n";
  return d;
}

TEST(DescriptionWriterTest, SeededRandomLevelsRoundTrip) {
  std::mt19937 random(20261221);
  int compiled = 0;
  for (int i = 0; i < 300; ++i) {
    const std::u16string description = RandomLevel(random);
    const auto bytes = CompileBytes(Gbk(description));
    ASSERT_TRUE(bytes) << Gbk(description);
    EXPECT_TRUE(RoundTrips(*bytes)) << Gbk(description);
    ++compiled;
  }
  EXPECT_EQ(compiled, 300);
}

// Inputs the fuzzer found: each is refused or round-trips, never described wrongly.
TEST(DescriptionWriterTest, FuzzFindingsAreRefusedOrRoundTrip) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DIY2LVB_SOURCE_DIR "/fuzz/regressions/level_reader")) {
    const auto bytes = ReadBytes(entry.path().string());
    const auto level = ReadCompiledLevel(bytes);
    ++inputs;
    if (!std::holds_alternative<CompiledLevel>(level)) continue;
    if (std::holds_alternative<std::u16string>(WriteDescription(std::get<CompiledLevel>(level)))) continue;
    EXPECT_TRUE(RoundTrips(bytes)) << entry.path();
  }
  EXPECT_GT(inputs, 0);
}

TEST(DescriptionWriterTest, TextsGbkLacksAreWrittenAsUtf8) {
  const auto bytes = CompileBytes(
      "\xEF\xBB\xBF[文件信息]\n关卡名=😀\n作者名=a\n关卡简介=b\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n");
  ASSERT_TRUE(bytes);
  const auto written = WriteDescription(std::get<CompiledLevel>(ReadCompiledLevel(*bytes)));
  ASSERT_TRUE(std::holds_alternative<WrittenDescription>(written));
  EXPECT_TRUE(std::get<WrittenDescription>(written).utf8);
  EXPECT_TRUE(RoundTrips(*bytes));
}

TEST(DescriptionWriterTest, ALevelNoDescriptionCanYieldIsRefused) {
  auto bytes =
      *CompileBytes(Gbk(u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n"
                        u"[波数信息]\n关卡总波数=1\n第1波僵尸1类型=普通僵尸\n"));
  // Block 1 stands just before block 2 (152 bytes and its header) and the checksum.
  const size_t waves = std::get<CompiledLevel>(ReadCompiledLevel(bytes)).Block(1)->bytes.size();
  bytes[bytes.size() - 4 - 160 - waves] = 99;  // no zombie has id 99
  const auto level = std::get<CompiledLevel>(ReadCompiledLevel(bytes));
  ASSERT_EQ(level.Block(1)->bytes[0], 99);
  EXPECT_TRUE(std::holds_alternative<std::u16string>(WriteDescription(level)));
}

}  // namespace
