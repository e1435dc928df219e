#include "report/decompile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "compiled/level_checksum.h"
#include "description/read_description.h"
#include "report/lint.h"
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

// Inputs the fuzzer found: each is refused or round-trips, never described
// wrongly; recovered, each gives a description that compiles.
TEST(DescriptionWriterTest, FuzzFindingsAreRefusedOrRoundTrip) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DIY2LVB_SOURCE_DIR "/fuzz/regressions/level_reader")) {
    const auto bytes = ReadBytes(entry.path().string());
    const auto level = ReadCompiledLevel(bytes);
    ++inputs;
    if (!std::holds_alternative<CompiledLevel>(level)) continue;
    const auto recovered = WriteDescription(std::get<CompiledLevel>(level), Recovery::kAsFarAsItReads);
    ASSERT_TRUE(std::holds_alternative<WrittenDescription>(recovered)) << entry.path();
    EXPECT_TRUE(CompileBytes(std::get<WrittenDescription>(recovered).bytes)) << entry.path();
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

// A level with something in every block: texts, settings, two waves, cards.
const std::u16string kFullLevel =
    u"[文件信息]\n关卡名=名\n作者名=作者\n关卡简介=简介\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Hard\n开始阳光=150\n"
    u"[波数信息]\n关卡总波数=2\n第1波僵尸1类型=路障僵尸\n第1波僵尸1行数=2\n第1波僵尸2类型=铁桶僵尸\n"
    u"第2波僵尸1类型=弓箭僵尸\n第2波僵尸1行数=4\n"
    u"[卡片信息]\n卡槽数量=6\n卡槽卡片=向日葵,,坚果墙\n禁用卡片=荷叶\n强制携带卡片=坚果墙\n";

std::optional<WrittenDescription> Recovered(const std::vector<uint8_t>& bytes) {
  const auto level = ReadCompiledLevel(bytes);
  if (!std::holds_alternative<CompiledLevel>(level)) return std::nullopt;
  auto written = WriteDescription(std::get<CompiledLevel>(level), Recovery::kAsFarAsItReads);
  if (!std::holds_alternative<WrittenDescription>(written)) return std::nullopt;
  return std::get<WrittenDescription>(std::move(written));
}

// Every byte of a level damaged in turn, three ways: whatever still reads as
// a level is written as a description that compiles, and says where it differs.
TEST(DescriptionRecoveryTest, ALevelWithAnyByteDamagedGivesADescriptionThatCompiles) {
  const auto level = *CompileBytes(Gbk(kFullLevel));
  int levels = 0;
  for (size_t at = 0; at < level.size(); ++at)
    for (const uint8_t flip : {0x01, 0x80, 0xFF}) {
      auto bytes = level;
      bytes[at] ^= flip;
      if (!std::holds_alternative<CompiledLevel>(ReadCompiledLevel(bytes))) continue;  // no level: its magic is gone
      ++levels;
      const auto written = Recovered(bytes);
      ASSERT_TRUE(written) << "byte " << at << " ^ " << int(flip);
      EXPECT_GT(written->notes, 0u) << "byte " << at << " ^ " << int(flip);
      EXPECT_TRUE(CompileBytes(written->bytes)) << "byte " << at << " ^ " << int(flip) << "\n" << written->bytes;
      // lint names each note on its line.
      const auto findings = LintDescription(DescriptionFile::FromBytes(written->bytes));
      EXPECT_EQ(static_cast<size_t>(std::count_if(findings.begin(), findings.end(),
                                                  [](const LintFinding& f) { return f.kind == LintKind::kRecovered; })),
                written->notes)
          << "byte " << at << " ^ " << int(flip);
    }
  EXPECT_GT(levels, static_cast<int>(level.size()) * 2);
}

// Where a value no description holds stands in a readable block: all else is
// kept, the value becomes its stand-in, and the note says which it was.
struct Damage {
  const char* what;
  BlockId block;
  size_t offset;    // in the block
  int32_t damaged;  // written there
  int32_t standIn;  // what compiling the recovered description writes there
  std::u16string_view note;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class DamageTest : public testing::TestWithParam<Damage> {};

// Where a block's bytes start in a compiled file: the blocks stand last, in
// the order 0, 1, 2, before the checksum.
size_t BlockOffset(const std::vector<uint8_t>& file, BlockId block) {
  const CompiledLevel level = std::get<CompiledLevel>(ReadCompiledLevel(file));
  size_t at = file.size() - 4;
  for (BlockId b = kCardInfoBlock; b >= block; --b) at -= level.Block(b)->bytes.size() + (b == block ? 0 : 8);
  return at;
}

void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

TEST_P(DamageTest, TheRestIsKeptAndTheValueBecomesItsStandIn) {
  const Damage& d = GetParam();
  const auto level = *CompileBytes(Gbk(kFullLevel));
  const size_t at = BlockOffset(level, d.block) + d.offset;
  auto damaged = level, expected = level;
  if (d.offset >= 152 - 108 && d.block == kCardInfoBlock) {  // a byte of the mark arrays
    damaged[at] = static_cast<uint8_t>(d.damaged);
    expected[at] = static_cast<uint8_t>(d.standIn);
  } else {
    Put32(damaged, at, d.damaged);
    Put32(expected, at, d.standIn);
  }
  const auto written = Recovered(damaged);
  ASSERT_TRUE(written);
  const std::string description = written->bytes;
  EXPECT_NE(description.find(Gbk(d.note)), std::string::npos) << description;
  const auto again = CompileBytes(description);
  ASSERT_TRUE(again) << description;
  EXPECT_TRUE(SameButStampAndChecksum(*again, expected)) << description;
}

// Offsets: basic information is 14 integers; a wave entry is id, row, reserved;
// card information is 3 integers, 8 slots, then 36 bytes each of owned, allowed, forced.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamageTest,
    testing::Values(
        Damage{"scene", kBasicInfoBlock, 0, 40, 0, u"“关卡背景”的编号 40 没有对应的名字；这里写的是“潜意识场景”"},
        Damage{"difficulty", kBasicInfoBlock, 4, -3, 0, u"“关卡难度”的编号 -3 没有对应的名字"},
        Damage{"switch", kBasicInfoBlock, 12, 7, 0, u"“卡槽虚无”的值 7 不是 0 或 1；这里没有写它（默认值）"},
        Damage{"large integer", kBasicInfoBlock, 52, 1 << 30, 1 << 30, u";"},  // a number the description holds
        Damage{"zombie", kWaveListBlock, 12, 99, 0,
               u"第 1 波第 2 个僵尸的编号 99 没有对应的名字；这里写的是“普通僵尸”"},
        Damage{"row", kWaveListBlock, 16, 12345, 12345, u";"},
        Damage{"reserved", kWaveListBlock, 20, 5, 0, u"第 1 波第 2 个僵尸的保留字段是 5，描述文件写不出它"},
        Damage{"wave marker's row", kWaveListBlock, 28, 3, 0, u"波数信息的第 3 项是标记，却带有别的数"},
        Damage{"slot", kCardInfoBlock, 12 + 4 * 2, 77, -1, u"“卡槽卡片”中有未知的植物编号 77；卡槽 3 写成空的"},
        Damage{"slot count", kCardInfoBlock, 0, -9, -9, u";"},
        Damage{"forced mark", kCardInfoBlock, 44 + 72 + 5, 9, 0, u"“强制携带卡片”中编号 5 的标记是 9，写不出"},
        Damage{"nameless plant", kCardInfoBlock, 44 + 36 + 30, 0, 1, u"“禁用卡片”中标记了没有名字的植物编号 30"}),
    [](const testing::TestParamInfo<Damage>& d) {
      std::string name = d.param.what;
      for (char& c : name)
        if (c == ' ' || c == '\'') c = '_';
      return name;
    });

// A block that does not read is written as its defaults, with a note.
TEST(DescriptionRecoveryTest, ABlockThatDoesNotReadIsWrittenAsItsDefaults) {
  const auto level = *CompileBytes(Gbk(kFullLevel));
  const CompiledLevel read = std::get<CompiledLevel>(ReadCompiledLevel(level));
  for (const BlockId block : {kBasicInfoBlock, kWaveListBlock, kCardInfoBlock}) {
    auto bytes = level;
    // Its id becomes one no record has: the block is whole but is none of the three.
    const size_t header = BlockOffset(level, block) - 8;
    bytes[header] = 9;
    const auto written = Recovered(bytes);
    ASSERT_TRUE(written) << block;
    EXPECT_NE(written->bytes.find(Gbk(u"1 个数据块读不出或不属于这三节；没有写出它们")), std::string::npos);
    EXPECT_NE(written->bytes.find(Gbk(u"没有读得出的")), std::string::npos) << written->bytes;
    const auto again = CompileBytes(written->bytes);
    ASSERT_TRUE(again) << written->bytes;
    const CompiledLevel back = std::get<CompiledLevel>(ReadCompiledLevel(*again));
    // The other two blocks are as they were.
    for (const BlockId other : {kBasicInfoBlock, kWaveListBlock, kCardInfoBlock}) {
      if (other == block || (block == kBasicInfoBlock && other == kWaveListBlock)) continue;
      const auto was = read.Block(other)->bytes, is = back.Block(other)->bytes;
      EXPECT_TRUE(std::equal(was.begin(), was.end(), is.begin(), is.end())) << block << " " << other;
    }
  }
}

// Writing exactly, the first thing no description holds is the refusal.
TEST(DescriptionRecoveryTest, WritingExactlyRefusesWhatRecoveringNotes) {
  auto bytes = *CompileBytes(Gbk(kFullLevel));
  Put32(bytes, BlockOffset(bytes, kWaveListBlock), 99);
  const auto refused = WriteDescription(std::get<CompiledLevel>(ReadCompiledLevel(bytes)));
  ASSERT_TRUE(std::holds_alternative<std::u16string>(refused));
  EXPECT_EQ(std::get<std::u16string>(refused), u"第 1 波第 1 个僵尸的编号 99 没有对应的名字");
  // Nothing lost: both ways write the same.
  const auto intact = *CompileBytes(Gbk(kFullLevel));
  const CompiledLevel level = std::get<CompiledLevel>(ReadCompiledLevel(intact));
  EXPECT_EQ(std::get<WrittenDescription>(WriteDescription(level)).bytes, Recovered(intact)->bytes);
  EXPECT_EQ(Recovered(intact)->notes, 0u);
}

// The description a stream writes of `file`, given to it `chunk` bytes at a
// time; nullopt when the stream leaves the level to the whole read.
std::optional<std::string> Streamed(const std::vector<uint8_t>& file, size_t chunk) {
  std::string out;
  StreamedDecompile description([&](std::string_view piece) { out += piece; });
  LevelStream stream(description);
  StreamLevel(file, stream, chunk);
  if (!description.Finish(stream)) return std::nullopt;
  return out;
}

// The streamed description is the whole read's, byte for byte, whatever the
// chunks (entries, block heads and texts cut between them); it leaves to the
// whole read only what the whole read refuses or notes, and never a damaged level.
::testing::AssertionResult StreamsAsTheWholeReadWrites(const std::vector<uint8_t>& file) {
  const auto read = ReadCompiledLevel(file);
  const CompiledLevel* level = std::get_if<CompiledLevel>(&read);
  std::optional<std::string> whole;
  if (level && level->Intact())
    if (const auto recovered = WriteDescription(*level, Recovery::kAsFarAsItReads);
        std::get<WrittenDescription>(recovered).notes == 0) {
      const auto exact = WriteDescription(*level);
      if (const auto* written = std::get_if<WrittenDescription>(&exact)) whole = written->bytes;
    }
  // A level whose blocks a compiler would not have written so may be left to the whole read.
  bool inOrder = level && level->BlockCount() == 3;
  BlockId id = 0;
  if (inOrder)
    for (const CompiledBlock b : level->Blocks()) inOrder = b.id == id++ && inOrder;
  for (const size_t chunk : {size_t{1}, size_t{5}, size_t{13}, size_t{1} << 20}) {
    const auto streamed = Streamed(file, chunk);
    if (streamed && !whole) return ::testing::AssertionFailure() << "streamed what the whole read refuses or notes";
    if (!streamed && whole && inOrder)
      return ::testing::AssertionFailure() << "left to the whole read, chunk " << chunk;
    if (streamed && *streamed != *whole) return ::testing::AssertionFailure() << "different bytes, chunk " << chunk;
  }
  return ::testing::AssertionSuccess();
}

TEST(StreamedDecompileTest, WritesWhatTheWholeReadWrites) {
  for (const char* name : {"demo", "large"})
    EXPECT_TRUE(StreamsAsTheWholeReadWrites(ReadBytes(std::string(DIY2LVB_SOURCE_DIR "/examples/") + name + ".lvb")))
        << name;
  std::mt19937 random(20261225);
  for (int i = 0; i < 200; ++i) {
    const std::u16string description = RandomLevel(random);
    const auto bytes = CompileBytes(Gbk(description));
    ASSERT_TRUE(bytes) << Gbk(description);
    EXPECT_TRUE(StreamsAsTheWholeReadWrites(*bytes)) << Gbk(description);
  }
  const auto utf8 = CompileBytes(
      "\xEF\xBB\xBF[文件信息]\n关卡名=😀\n作者名=a\n关卡简介=b\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n");
  ASSERT_TRUE(utf8);
  EXPECT_TRUE(StreamsAsTheWholeReadWrites(*utf8));
  ASSERT_TRUE(Streamed(*utf8, 7));
}

TEST(StreamedDecompileTest, EveryAcceptanceLevelStreams) {
  const std::filesystem::path expected = DIY2LVB_SOURCE_DIR "/../shared/acceptance/expected";
  if (!std::filesystem::is_directory(expected)) GTEST_SKIP() << "no acceptance cases beside the project";
  int levels = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(expected)) {
    if (entry.path().extension() != ".lvb") continue;
    EXPECT_TRUE(StreamsAsTheWholeReadWrites(ReadBytes(entry.path().string()))) << entry.path();
    ++levels;
  }
  EXPECT_GT(levels, 50);
}

// Each byte damaged in turn, the checksum left as it was and made to fit:
// whatever the damage, the stream writes the whole read's bytes or leaves it
// to the whole read (which notes or refuses it).
TEST(StreamedDecompileTest, ADamagedLevelIsLeftToTheWholeRead) {
  const auto level = *CompileBytes(Gbk(kFullLevel));
  for (size_t at = 0; at < level.size(); ++at)
    for (const uint8_t flip : {0x01, 0x80, 0xFF})
      for (const bool fitted : {false, true}) {
        auto bytes = level;
        bytes[at] ^= flip;
        if (fitted && at < bytes.size() - 4) {
          const uint32_t stamp = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
          Put32(bytes, bytes.size() - 4,
                static_cast<int32_t>(LevelChecksum(stamp, bytes.data(), static_cast<int64_t>(bytes.size() - 4))));
        }
        EXPECT_TRUE(StreamsAsTheWholeReadWrites(bytes)) << "byte " << at << " ^ " << int(flip) << " fitted " << fitted;
      }
  // Cut short anywhere, and with bytes after it.
  for (size_t size = 0; size < level.size(); ++size)
    EXPECT_FALSE(Streamed(std::vector<uint8_t>(level.begin(), level.begin() + static_cast<ptrdiff_t>(size)), 3))
        << size;
  auto longer = level;
  longer.push_back(0);
  EXPECT_TRUE(StreamsAsTheWholeReadWrites(longer));
}

}  // namespace
