#include "lvbtool/commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "compiled/level_reader.h"
#include "test_support.h"

namespace {

class LvbtoolTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTempFolder();
    std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/demo.ini");
  }
  int Run(std::vector<std::string> args, std::optional<std::string> epoch = std::nullopt) {
    io = ToolIo{};
    io.sourceDateEpoch = std::move(epoch);
    io.clock = [] { return int64_t{1000}; };
    return RunLvbtool(args, io);
  }
  std::string folder;
  ToolIo io;
};

TEST_F(LvbtoolTest, HelpVersionAndUsageErrors) {
  EXPECT_EQ(Run({"--help"}), kExitOk);
  EXPECT_NE(io.out.find("usage: lvbtool COMMAND"), std::string::npos);
  EXPECT_EQ(Run({"dump", "--help"}), kExitOk);
  EXPECT_EQ(Run({"--version"}), kExitOk);
  EXPECT_EQ(io.out.rfind("lvbtool ", 0), 0u);
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{}, {"frob"}, {"compile"}, {"compile", "a.ini", "b.ini"}, {"dump", "x.lvb", "--jsn"},
        {"compile", "a.ini", "-o"}, {"compile", "a.ini", "--timestamp", "soon"}}) {
    EXPECT_EQ(Run(bad), kExitUsage);
    EXPECT_NE(io.err.find("usage:"), std::string::npos);
  }
}

TEST_F(LvbtoolTest, CompileGivesTheSameBytesAsTheDialogueAndCanBeReproduced) {
  ASSERT_EQ(Run({"compile", folder + "/demo.ini", "--timestamp", "1706402496"}), kExitOk) << io.err;
  const auto first = ReadBytes(folder + "/demo.lvb");
  const auto golden = ReadBytes(DIY2LVB_SOURCE_DIR "/examples/demo.lvb");
  ASSERT_EQ(first.size(), golden.size());
  EXPECT_TRUE(std::equal(first.begin() + 4, first.end() - 4, golden.begin() + 4));
  EXPECT_EQ(ToHex(first.data(), 4), "C0 A2 B5 65");
  ASSERT_EQ(Run({"compile", folder + "/demo.ini", "-o", folder + "/again.lvb"}, "1706402496"), kExitOk);
  EXPECT_EQ(ReadBytes(folder + "/again.lvb"), first);  // SOURCE_DATE_EPOCH
  ASSERT_EQ(Run({"compile", folder + "/demo.ini", "-o", folder + "/now.lvb"}), kExitOk);
  EXPECT_EQ(ToHex(ReadBytes(folder + "/now.lvb").data(), 4), "E8 03 00 00");  // the clock
}

TEST_F(LvbtoolTest, ACompileFaultNamesTheKeyAndLineAndWritesNothing) {
  WriteBytes(folder + "/bad.ini", Gbk(u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖\n关卡难度=easy\n"));
  EXPECT_EQ(Run({"compile", folder + "/bad.ini"}), kExitFault);
  EXPECT_EQ(io.err, folder + "/bad.ini:7: 未定义的难度名（[基础信息] 关卡难度）\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/bad.lvb"));
  EXPECT_EQ(Run({"compile", folder + "/missing.ini"}), kExitFault);
  EXPECT_NE(io.err.find("missing.ini: "), std::string::npos);
}

TEST_F(LvbtoolTest, DumpShowsTheLevelAndRefusesDamage) {
  ASSERT_EQ(Run({"dump", DIY2LVB_SOURCE_DIR "/examples/demo.lvb"}), kExitOk);
  EXPECT_NE(io.out.find("scene: 枫威湖 (4)"), std::string::npos);
  EXPECT_NE(io.out.find("wave 3: -"), std::string::npos);
  ASSERT_EQ(Run({"dump", DIY2LVB_SOURCE_DIR "/examples/demo.lvb", "--json"}), kExitOk);
  EXPECT_NE(io.out.find("\"levelName\": \"迷雾中的花园\""), std::string::npos);
  EXPECT_NE(io.out.find("\"valid\": true"), std::string::npos);
  WriteBytes(folder + "/cut.lvb", "\x01\x02\x03");
  EXPECT_EQ(Run({"dump", folder + "/cut.lvb"}), kExitFault);
  EXPECT_NE(io.err.find("cut.lvb: "), std::string::npos);
  EXPECT_TRUE(io.out.empty());
}

TEST_F(LvbtoolTest, DecompileThenCompileGivesTheSameLevel) {
  ASSERT_EQ(Run({"decompile", DIY2LVB_SOURCE_DIR "/examples/large.lvb", "-o", folder + "/large.ini"}), kExitOk) << io.err;
  ASSERT_EQ(Run({"compile", folder + "/large.ini", "-o", folder + "/large.lvb"}), kExitOk) << io.err;
  const auto again = ReadBytes(folder + "/large.lvb"), golden = ReadBytes(DIY2LVB_SOURCE_DIR "/examples/large.lvb");
  ASSERT_EQ(again.size(), golden.size());
  EXPECT_TRUE(std::equal(again.begin() + 4, again.end() - 4, golden.begin() + 4));
}

TEST_F(LvbtoolTest, LintExitsWithOneWhenItFindsSomething) {
  EXPECT_EQ(Run({"lint", folder + "/demo.ini"}), kExitFault);  // the demo's gap before zombie 5 of wave 4
  EXPECT_NE(io.err.find("demo.ini:38: "), std::string::npos);
  EXPECT_EQ(io.out, "1 处发现\n");
  WriteBytes(folder + "/clean.ini", Gbk(u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n"));
  EXPECT_EQ(Run({"lint", folder + "/clean.ini"}), kExitOk);
  EXPECT_TRUE(io.err.empty());
}

}  // namespace
