// The real diy2lvb executable, driven through its standard input.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "compiled/level_checksum.h"
#include "process.h"
#include "test_support.h"

namespace {

// Input comes through a pipe, so nothing typed is echoed and the two prompts run together on one
// line. A run that prints just this has ended without a failure message.
const std::string kPrompts = "请输入DIY文件的路径：请输入编译后的lvb文件的保存路径：";

ProcessResult RunTool(const std::string& input, const std::string& folder) {
  return RunProcess({DIY2LVB_EXE}, input, folder, {"LC_ALL=C.UTF-8"});
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is cast before its shift: as an int, a value of 0x80 or more would run into the
  // sign bit. The caller makes sure that four bytes are there.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Checks the time stamp lies within the run and the checksum fits it.
// The tool's clock: time() may read a coarse clock that is a tick behind it.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void ExpectStampedAndChecked(const std::vector<uint8_t>& file, int64_t before, int64_t after) {
  // The stamp takes the first four bytes and the checksum the last four. A failed ASSERT only
  // leaves this helper; the test that called it goes on.
  ASSERT_GE(file.size(), 8u);
  const uint32_t stamp = Le32(file, 0);
  EXPECT_GE(stamp, static_cast<uint32_t>(before));
  EXPECT_LE(stamp, static_cast<uint32_t>(after));
  // The checksum covers everything before its own four bytes, and the stamp is passed in as well.
  EXPECT_EQ(Le32(file, file.size() - 4), LevelChecksum(stamp, file.data(), static_cast<int64_t>(file.size() - 4)));
}

// diy2lvb FILE (a file dropped onto it) asks only for the output; “…” at
// both prompts; --version says the version and waits for nothing.
TEST(EndToEndTest, AnArgumentIsTheFirstAnswerAndChineseQuotesHoldPaths) {
  const std::string folder = MakeTempFolder();
  std::filesystem::create_directory(folder + "/my levels");
  std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/my levels/demo.ini");
  ProcessResult r =
      RunProcess({DIY2LVB_EXE, "my levels/demo.ini"}, "“my levels/out 1.lvb”\n", folder, {"LC_ALL=C.UTF-8"});
  // The argument is printed after the first prompt as if typed, with a line end, so the second
  // prompt starts a new line.
  EXPECT_EQ(r.output, "请输入DIY文件的路径：my levels/demo.ini\n请输入编译后的lvb文件的保存路径：");
  EXPECT_TRUE(std::filesystem::exists(folder + "/my levels/out 1.lvb"));
  r = RunTool("“my levels/demo.ini”\n‘my levels/out 2.lvb’\n", folder);
  EXPECT_EQ(r.output, kPrompts);
  EXPECT_TRUE(std::filesystem::exists(folder + "/my levels/out 2.lvb"));
  r = RunProcess({DIY2LVB_EXE, "--version"}, "", folder, {"LC_ALL=C.UTF-8"});
  // rfind from position 0 tests the start only, so any 1.x version passes.
  EXPECT_EQ(r.output.rfind("diy2lvb 1.", 0), 0u) << r.output;
  EXPECT_EQ(r.exitCode, 0);
}

TEST(EndToEndTest, AMissingDescriptionStopsAtTheLevelName) {
  const std::string folder = MakeTempFolder();
  const ProcessResult r = RunTool("none.ini\nout.lvb\n", folder);
  EXPECT_EQ(r.exitCode, 0);
  // The second prompt is missing: the run stops before it asks for the output, so out.lvb is never
  // used. The exit code is 0 even so.
  EXPECT_EQ(r.output, "请输入DIY文件的路径：必须定义关卡名\n请按任意键继续. . .\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/out.lvb"));
}

class ExampleTest : public testing::TestWithParam<std::string> {};

// Every example compiles to its reviewed bytes, time stamp and checksum aside.
TEST_P(ExampleTest, CompilesToTheReviewedBytes) {
  const std::string folder = MakeTempFolder();
  const std::string source = std::string(DIY2LVB_SOURCE_DIR "/examples/") + GetParam();
  std::filesystem::copy_file(source + ".ini", folder + "/level.ini");
  const int64_t before = Now();
  const ProcessResult r = RunTool("level.ini\nout.lvb\n", folder);
  const int64_t after = Now();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, kPrompts);
  const auto file = ReadBytes(folder + "/out.lvb");
  ExpectStampedAndChecked(file, before, after);
  const auto golden = ReadBytes(source + ".lvb");
  // std::equal reads as many golden bytes as it is given from `file`, so the sizes must agree
  // first.
  ASSERT_EQ(file.size(), golden.size());
  EXPECT_TRUE(std::equal(file.begin() + 4, file.end() - 4, golden.begin() + 4));

  // 276 + L1 + L2 + L3 + 12 w: walk the three texts to find L1..L3 and w.
  size_t at = 26, texts = 0;
  // Each text is a two-byte little-endian count of units, then the units in UTF-8. The count is
  // not in bytes, so each lead byte must be read for its length: 关 begins with 0xE5 and takes
  // three. Moves `at` past the text and returns its bytes without the count.
  const auto skipText = [&] {
    const size_t units = file[at] | file[at + 1] << 8;
    size_t bytes = 0, p = at + 2;
    for (size_t u = 0; u < units; ++u) {
      const size_t n = file[p] < 0x80 ? 1 : file[p] < 0xE0 ? 2 : 3;
      bytes += n;
      p += n;
    }
    at = p;
    return bytes;
  };
  texts += skipText();  // level name
  // The version's length is not added, so the constant 276 has to cover it.
  skipText();           // version
  ++at;                 // zero byte
  texts += skipText();  // description
  texts += skipText();  // author
  // From the end of the author the wave list's length lies 8 + 56 + 4 = 68 bytes on. It is in
  // bytes already: the 12 w of the formula.
  const size_t waveBytes = Le32(file, at + 8 + 56 + 4);
  EXPECT_EQ(file.size(), 276 + texts + waveBytes);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest, testing::Values("demo", "large"));

TEST(EndToEndTest, ASuccessfulRunReplacesAnExistingFile) {
  const std::string folder = MakeTempFolder();
  std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/demo.ini");
  WriteBytes(folder + "/out.lvb", "an older level");
  EXPECT_EQ(RunTool("demo.ini\nout.lvb\n", folder).output, kPrompts);
  EXPECT_EQ(ReadBytes(folder + "/out.lvb").size(), ReadBytes(DIY2LVB_SOURCE_DIR "/examples/demo.lvb").size());
  // Only demo.ini and out.lvb: the run leaves no temporary file beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

TEST(EndToEndTest, EndOfInputAtEitherPromptOrTheWaitEndsTheRun) {
  const std::string folder = MakeTempFolder();
  std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/demo.ini");
  // At the first prompt: no path, no file, the message and an ended wait.
  ProcessResult r = RunTool("", folder);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "请输入DIY文件的路径：必须定义关卡名\n请按任意键继续. . .\n");
  // At the second prompt: an empty output path.
  r = RunTool("demo.ini\n", folder);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, kPrompts + "无法写入“”：路径为空\n请按任意键继续. . .\n");
  // Just demo.ini: neither run has left a file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

struct OutputFailure {
  const char* name;
  std::string outputPath;
  std::string reason;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of its raw
// bytes.
void PrintTo(const OutputFailure& c, std::ostream* os) { *os << c.name; }

class EndToEndOutputFailureTest : public testing::TestWithParam<OutputFailure> {};

TEST_P(EndToEndOutputFailureTest, NamesThePathAndTheReasonAndWaits) {
  const std::string folder = MakeTempFolder();
  std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/demo.ini");
  std::filesystem::create_directory(folder + "/sub");
  // For the empty case this sends an empty line, unlike the end of input tested above.
  const ProcessResult r = RunTool("demo.ini\n" + GetParam().outputPath + "\n", folder);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output,
            kPrompts + "无法写入“" + GetParam().outputPath + "”：" + GetParam().reason + "\n请按任意键继续. . .\n");
  // demo.ini and the folder sub: the failed write leaves nothing beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EndToEndOutputFailureTest,
                         testing::Values(OutputFailure{"missing_folder", "nodir/out.lvb", "文件夹不存在"},
                                         OutputFailure{"folder", "sub", "这是一个文件夹"},
                                         OutputFailure{"empty", "", "路径为空"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
