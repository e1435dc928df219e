#include "lvbtool/chart_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lvbtool/commands.h"
#include "test_support.h"

namespace {

const std::string kExamples = DIY2LVB_SOURCE_DIR "/examples/";

std::string Text(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class ChartCommandTest : public testing::Test {
 protected:
  void SetUp() override { folder = MakeTempFolder(); }
  int Run(std::vector<std::string> args) {
    io = ToolIo{};
    io.standardInput = [this] { return ReadResult(FileBytes(stdinText)); };
    args.insert(args.begin(), "chart");
    return RunLvbtool(args, io);
  }
  std::string folder, stdinText;
  ToolIo io;
};

// A description and the level it compiles to draw the same picture, whatever
// the compiled file is called and wherever the picture goes.
TEST_F(ChartCommandTest, DescriptionsAndCompiledLevelsDrawTheSamePicture) {
  const std::string golden = Text(kExamples + "demo.svg");
  std::filesystem::copy_file(kExamples + "demo.ini", folder + "/demo.ini");
  ASSERT_EQ(Run({folder + "/demo.ini"}), kExitOk) << io.err;
  EXPECT_EQ(Text(folder + "/demo.svg"), golden);

  std::filesystem::copy_file(kExamples + "demo.lvb", folder + "/level.dat");
  ASSERT_EQ(Run({folder + "/level.dat", "-o", folder + "/waves.svg"}), kExitOk) << io.err;
  EXPECT_EQ(Text(folder + "/waves.svg"), golden);

  stdinText = Text(kExamples + "demo.lvb");
  ASSERT_EQ(Run({"-", "-o", "-"}), kExitOk) << io.err;
  EXPECT_EQ(io.out, golden);
  EXPECT_EQ(io.err, "");
}

TEST_F(ChartCommandTest, WhatCannotBeDrawnSaysWhyAndWritesNothing) {
  struct Case {
    std::string name, bytes, error;
  };
  std::string damaged = Text(kExamples + "demo.lvb");
  damaged.resize(40);
  const std::vector<Case> cases = {
      {"bad.ini", Gbk(u"[文件信息]\n关卡名=x\n"), "bad.ini:1: " + Utf8(u"必须定义作者名")},
      // Cut before its waves: the damage is what is said, not that the waves are not waves.
      {"cut.lvb", damaged, "cut.lvb: " + Utf8(u"文件已损坏")},
      {"cut.dat", damaged, "cut.dat: " + Utf8(u"文件已损坏")},
      // Neither kind: taken by its name, so junk saved as .lvb is no level rather than a description without a name.
      {"empty.lvb", "", "empty.lvb: " + Utf8(u"文件太短，不是编译后的关卡文件")},
      {"junk.LVB", "\x01\x02\x03", "junk.LVB: " + Utf8(u"文件太短，不是编译后的关卡文件")},
      {"junk.ini", "\x01\x02\x03", "junk.ini: " + Utf8(u"必须定义关卡名")},
  };
  for (const Case& c : cases) {
    WriteBytes(folder + "/" + c.name, c.bytes);
    EXPECT_EQ(Run({folder + "/" + c.name, "-o", folder + "/out.svg"}), kExitFault) << c.name;
    EXPECT_EQ(io.err.rfind(folder + "/" + c.error, 0), 0u) << io.err;
    EXPECT_FALSE(std::filesystem::exists(folder + "/out.svg")) << c.name;
  }
  EXPECT_EQ(Run({folder + "/missing.ini"}), kExitFault);
  EXPECT_EQ(Run({}), kExitUsage);
}

// As dump does: everything readable is shown, and the exit status says the file is not good.
TEST_F(ChartCommandTest, ADamagedLevelIsDrawnAndSaidToBeDamaged) {
  std::string level = Text(kExamples + "demo.lvb");
  level.back() ^= 1;  // the checksum
  WriteBytes(folder + "/damaged.lvb", level);
  EXPECT_EQ(Run({folder + "/damaged.lvb"}), kExitFault);
  EXPECT_EQ(Text(folder + "/damaged.svg"), Text(kExamples + "demo.svg"));
  EXPECT_NE(io.err.find(Utf8(u"文件已损坏")), std::string::npos) << io.err;
}

}  // namespace
