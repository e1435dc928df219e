// The real lvbtool executables, the Linux build, lvbtool.exe under Wine and lvbtool.js under Node, as a
// shell runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "process.h"
#include "terminal.h"
#include "test_support.h"

namespace {

enum class Build { kLinux, kWindows, kNode };

class LvbtoolProcessTest : public testing::TestWithParam<Build> {
 protected:
  void SetUp() override {
    if (Windows() && (std::string(DIY2LVB_WINE).empty() || !std::filesystem::exists(LVBTOOL_WINDOWS_EXE)))
      GTEST_SKIP() << "Wine or " LVBTOOL_WINDOWS_EXE " (make windows) is missing: the Windows checks are skipped";
    if (GetParam() == Build::kNode && (std::string(DIY2LVB_NODE).empty() || !std::filesystem::exists(LVBTOOL_NODE_JS)))
      GTEST_SKIP() << "Node or " LVBTOOL_NODE_JS " (make web) is missing: the checks under Node are skipped";
    folder = MakeTempFolder();
    std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/demo.ini");
    std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.lvb", folder + "/demo.lvb");
  }
  bool Windows() const { return GetParam() == Build::kWindows; }

  // Redirected, both builds write text for people as UTF-8.
  ProcessResult Run(const std::vector<std::string>& args, const std::string& input = "",
                    std::vector<std::string> env = {}, std::vector<std::string> argv = {}) {
    const std::vector<std::string> program = Windows() ? std::vector<std::string>{DIY2LVB_WINE, LVBTOOL_WINDOWS_EXE}
                                             : GetParam() == Build::kNode
                                                 ? std::vector<std::string>{DIY2LVB_NODE, LVBTOOL_NODE_JS}
                                                 : std::vector<std::string>{LVBTOOL_EXE};
    argv.insert(argv.end(), program.begin(), program.end());
    argv.insert(argv.end(), args.begin(), args.end());
    // The language is the locale's: a LANGUAGE of the caller's own is dropped. The test's own come last.
    env.insert(env.begin(), {"LANGUAGE=", Windows() ? "LC_ALL=zh_CN.UTF-8" : "LC_ALL=C.UTF-8"});
    if (Windows()) env.push_back("WINEDEBUG=-all");
    return RunProcess(argv, input, folder, env);
  }
  std::string Bytes(const std::string& name) {  // name in UTF-8
    const auto bytes = ReadBytes(std::filesystem::u8path(folder + "/" + name).string());
    return std::string(bytes.begin(), bytes.end());
  }
  std::string folder;
};

TEST_P(LvbtoolProcessTest, StandardInputAndOutputGiveTheSameBytesAsFiles) {
  ASSERT_EQ(Run({"compile", "demo.ini", "-o", "file.lvb", "--timestamp", "1706402496"}).exitCode, 0);
  ProcessResult r = Run({"compile", "-", "-o", "-", "--timestamp=1706402496"}, Bytes("demo.ini"));
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.output, Bytes("file.lvb"));  // binary: no CR put before a LF on Windows
  r = Run({"compile", "-", "-opiped.lvb"}, Bytes("demo.ini"), {"SOURCE_DATE_EPOCH=1706402496"});
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(Bytes("piped.lvb"), Bytes("file.lvb"));

  ASSERT_EQ(Run({"decompile", "file.lvb", "--output=file.ini"}).exitCode, 0);
  r = Run({"decompile", "-", "-o", "-"}, Bytes("file.lvb"));
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.output, Bytes("file.ini"));
  for (const std::string json : {"", "--json"}) {
    std::vector<std::string> args = {"dump", "file.lvb"};
    if (!json.empty()) args.push_back(json);
    const std::string fromFile = Run(args).output;
    args[1] = "-";
    EXPECT_EQ(Run(args, Bytes("file.lvb")).output, fromFile);
    EXPECT_FALSE(fromFile.empty());
  }
}

// In the locale's language: Chinese unless it asks for English.
TEST_P(LvbtoolProcessTest, UsageErrorsAreTwoLinesOnStandardErrorAndExitTwo) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string chinese, english;
  };
  const std::vector<Case> cases = {
      {{"compile", "demo.ini", "--timestamp=4294967296"},
       {},
       "--timestamp 的值“4294967296”不是",
       "--timestamp '4294967296' is not a number"},
      {{"compile", "demo.ini"},
       {"SOURCE_DATE_EPOCH=4294967296"},
       "SOURCE_DATE_EPOCH 的值“4294967296”不是",
       "SOURCE_DATE_EPOCH '4294967296' is not a number"},
      {{"compile", "demo.ini", "other.ini", "-o", "x.lvb"}, {}, "--output 只能指定一个文件", "--output names one file"},
      {{"dump", "demo.lvb", "--jsonx"}, {}, "dump 没有“--jsonx”这个选项", "unknown option '--jsonx' for dump"},
      {{"lint"}, {}, "lint 需要 DESC.ini...", "lint needs DESC.ini..."},
      {{"complie", "demo.ini"}, {}, "没有“complie”这个命令", "unknown command 'complie'"},
  };
  for (const Case& c : cases) {
    for (const bool english : {false, true}) {
      std::vector<std::string> env = c.env;
      if (english) env.push_back("LANGUAGE=en_US");
      const std::string& problem = english ? c.english : c.chinese;
      const std::string lead = english ? "lvbtool: " : "lvbtool：";
      const ProcessResult r = Run(c.args, "", env);
      EXPECT_EQ(r.exitCode, 2) << problem;
      EXPECT_EQ(r.error.substr(0, lead.size() + problem.size()), lead + problem) << r.error;
      EXPECT_EQ(std::count(r.error.begin(), r.error.end(), '\n'), 2) << r.error;
      EXPECT_TRUE(r.error.ends_with(english ? "\nTry 'lvbtool --help'.\n" : "\n用“lvbtool --help”查看用法。\n"))
          << r.error;
      EXPECT_EQ(r.output, "");
    }
  }
  // A file dropped onto lvbtool.exe that is not there is said to be missing, by its Chinese name.
  const ProcessResult missing = Run({"第 1 关.ini"});
  EXPECT_EQ(missing.exitCode, 1) << missing.error;
  EXPECT_TRUE(missing.error.starts_with("第 1 关.ini: ")) << missing.error;
  // --help and dump follow the same choice.
  EXPECT_TRUE(Run({"--help"}).output.starts_with("用法：lvbtool 命令 [选项] 文件...\n"));
  if (!Windows()) {  // Wine needs its Chinese LC_ALL for code page 936
    EXPECT_TRUE(Run({"--help"}, "", {"LC_ALL=", "LANG=en_GB.UTF-8"}).output.starts_with("usage: lvbtool COMMAND"));
  }
  EXPECT_TRUE(Run({"dump", "demo.lvb"}).output.starts_with("时间戳："));
  EXPECT_TRUE(Run({"dump", "demo.lvb"}, "", {"LANGUAGE=en"}).output.starts_with("time stamp: "));
  EXPECT_FALSE(std::filesystem::exists(folder + "/demo.lvb.tmp"));
  // `-o --help` is a file name, not a call for help.
  const ProcessResult r = Run({"compile", "demo.ini", "-o", "--help"});
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.output, "");
  EXPECT_TRUE(std::filesystem::exists(folder + "/--help"));
}

TEST_P(LvbtoolProcessTest, SeveralFilesWithOneBad) {
  WriteBytes(folder + "/bad.ini", Gbk(u"[文件信息]\n关卡名=a\n作者名=b\n"));
  std::filesystem::copy_file(folder + "/demo.ini", folder + "/other.ini");
  ProcessResult r = Run({"compile", "demo.ini", "bad.ini", "other.ini"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.error, "bad.ini:1: 必须定义关卡简介（[文件信息] 关卡简介）\n");
  EXPECT_TRUE(std::filesystem::exists(folder + "/demo.lvb"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/other.lvb"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/bad.lvb"));
  r = Run({"lint", "other.ini", "bad.ini", "demo.ini"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.output.find("other.ini:38: "), 0u) << r.output;
  EXPECT_NE(r.output.find("\nbad.ini:1: 必须定义关卡简介（[文件信息] 关卡简介）\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\ndemo.ini:38: "), std::string::npos) << r.output;
  // bad.ini: the description, the scene, the difficulty and the wave count.
  EXPECT_TRUE(r.output.ends_with("\n6 处发现\n")) << r.output;
  // A file that cannot be read is counted apart: "0 处发现" alone would pass it as clean.
  r = Run({"lint", "missing.ini", "demo.ini"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.output.ends_with("\n1 处发现，1 个文件无法读取\n")) << r.output;
  r = Run({"lint", "missing.ini"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.output, "0 处发现，1 个文件无法读取\n");
  // On a terminal both streams show as one: each file's words in their place, the count last.
  r = Run({"lint", "demo.ini", "missing.ini", "demo.ini"}, "", {}, {"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh"});
  const size_t missing = r.output.find("\nmissing.ini: ");
  ASSERT_NE(missing, std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\ndemo.ini:38: ", missing), std::string::npos) << r.output;
  EXPECT_TRUE(r.output.ends_with("\n2 处发现，1 个文件无法读取\n")) << r.output;
}

// Standard output on a full disk: what went out is cut, and the status and a message say so.
TEST_P(LvbtoolProcessTest, AStandardOutputThatCannotBeWrittenWholeIsAFailure) {
  const std::vector<std::string> toFullDisk = {"sh", "-c", "exec \"$@\" >/dev/full", "sh"};
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"compile", "demo.ini", "-o", "-"}, {"decompile", "demo.lvb", "-o", "-"}, {"dump", "demo.lvb"}, {"names"}}) {
    const ProcessResult r = Run(args, "", {}, toFullDisk);
    EXPECT_EQ(r.exitCode, 1) << args[0];
    EXPECT_EQ(r.error, "（标准输出）: 无法写入，输出不完整\n") << args[0];
  }
  // A failure of its own keeps its status and its message.
  const ProcessResult r = Run({"dump", "demo.ini"}, "", {}, toFullDisk);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.error.starts_with("demo.ini: ")) << r.error;
  EXPECT_EQ(Run({"names"}).exitCode, 0);
}

// Names outside GBK (ö, an emoji) are read, written and shown; on Windows they pass the wide functions.
TEST_P(LvbtoolProcessTest, AnyNameTheFileSystemAcceptsIsReadWrittenAndShown) {
  const std::string sub = "Jörg 🎮关卡";
  std::filesystem::create_directory(std::filesystem::u8path(folder + "/" + sub));
  std::filesystem::copy_file(folder + "/demo.ini", std::filesystem::u8path(folder + "/" + sub + "/demö🎮.ini"));
  const std::string separator = Windows() ? "\\" : "/";
  const std::string description = sub + separator + "demö🎮.ini";
  ASSERT_EQ(Run({"compile", "demo.ini", "-o", "plain.lvb", "--timestamp=1706402496"}).exitCode, 0);
  ProcessResult r = Run({"compile", description, "--timestamp=1706402496"});
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(Bytes(sub + "/demö🎮.lvb"), Bytes("plain.lvb"));
  r = Run({"decompile", sub + separator + "demö🎮.lvb", "-o", sub + separator + "ágain🎮.ini"});
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(Run({"lint", sub + separator + "ágain🎮.ini"}).output, "0 处发现\n");
  r = Run({"dump", sub + separator + "missing🎮.lvb"});
  EXPECT_EQ(r.error, sub + separator + "missing🎮.lvb: 无法读取：找不到这个文件\n");

  // Beyond the 260 characters of a classic Windows path.
  std::string longFolder, shownFolder;
  for (int i = 0; i < 6; ++i) {
    longFolder += "/" + std::string(50, static_cast<char>('a' + i));
    shownFolder += (i ? separator : "") + std::string(50, static_cast<char>('a' + i));
  }
  std::filesystem::create_directories(folder + longFolder);
  r = Run({"compile", "demo.ini", "-o", shownFolder + separator + "demö🎮.lvb", "--timestamp=1706402496"});
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(Bytes(longFolder.substr(1) + "/demö🎮.lvb"), Bytes("plain.lvb"));
  EXPECT_EQ(Run({"dump", shownFolder + separator + "demö🎮.lvb"}).output, Run({"dump", "plain.lvb"}).output);
}

// What a file that cannot be read, or is of the other kind, is told as.
TEST_P(LvbtoolProcessTest, ReadFailuresAndMixedUpFilesSayWhy) {
  std::filesystem::create_directory(folder + "/folder");
  struct Case {
    std::vector<std::string> args;
    std::string error;                          // standard error, where both builds agree
    std::optional<std::string> windowsError{};  // where Windows says otherwise
  };
  const std::vector<Case> cases = {
      {{"lint", "missing.ini"}, "missing.ini: 无法读取：找不到这个文件\n"},
      {{"compile", "nofolder/x.ini"}, "nofolder/x.ini: 无法读取：找不到这个文件\n"},
      {{"dump", "folder"}, "folder: 无法读取：这是一个文件夹，不是文件\n"},
      {{"lint", "demo.ini/x.ini"},
       "demo.ini/x.ini: 无法读取：路径中有一级不是文件夹\n",
       "demo.ini/x.ini: 无法读取：找不到这个文件\n"},
      {{"lint", ""}, ": 无法读取：路径为空\n"},
      {{"lint", Windows() ? "NUL" : "/dev/null"},
       "/dev/null: 无法读取：这是设备或管道，不是普通文件\n",
       "NUL: 无法读取：这是设备或管道，不是普通文件\n"},
      {{"lint", "demo.lvb"},
       "demo.lvb: 这是编译后的关卡文件，不是描述文件；查看它用 lvbtool dump，转回描述文件用 lvbtool decompile\n"},
      {{"compile", "demo.lvb", "-o", "x.lvb"},
       "demo.lvb: 这是编译后的关卡文件，不是描述文件；查看它用 lvbtool dump，转回描述文件用 lvbtool decompile\n"},
      {{"dump", "demo.ini"},
       "demo.ini: 这是描述文件，不是编译后的关卡文件；编译它用 lvbtool compile，检查它用 lvbtool lint\n"},
      {{"decompile", "demo.ini", "-o", "x.ini"},
       "demo.ini: 这是描述文件，不是编译后的关卡文件；编译它用 lvbtool compile，检查它用 lvbtool lint\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.error;
    EXPECT_EQ(r.error, Windows() && c.windowsError ? *c.windowsError : c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "/x.lvb"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/x.ini"));
  if (Windows()) {
    // Windows refuses these characters in a name.
    EXPECT_EQ(Run({"lint", "a?b.ini"}).error, "a?b.ini: 无法读取：文件名中有系统不允许的字符\n");
  } else {
    WriteBytes(folder + "/locked.ini", "[x]\n");
    std::filesystem::permissions(folder + "/locked.ini", std::filesystem::perms::none);
    // Root reads any file: as root the check runs as nobody.
    std::vector<std::string> argv = {LVBTOOL_EXE, "lint", "locked.ini"};
    if (geteuid() == 0) argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    const ProcessResult r = RunProcess(argv, "", folder, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(r.error, "locked.ini: 无法读取：没有读取权限\n");
  }
}

// A console lvbtool writes to keeps its code page, and shows the Chinese whatever the page.
TEST(LvbtoolConsoleTest, TheConsoleCodePageIsPutBackOnExit) {
  if (std::string(CODE_PAGE_PROBE).empty() || !std::filesystem::exists(LVBTOOL_WINDOWS_EXE) || !Terminal::Available())
    GTEST_SKIP() << "Wine, mingw-w64, " LVBTOOL_WINDOWS_EXE " (make windows) or tmux is missing";
  const std::string folder = MakeTempFolder();
  const auto windowsPath = [](std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
  };
  Terminal terminal(folder, "env LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all '" DIY2LVB_WINE "' cmd /c 'chcp 437 & " +
                                windowsPath(LVBTOOL_WINDOWS_EXE) + " dump missing.lvb & " +
                                windowsPath(CODE_PAGE_PROBE) + "'; echo '[ended]'; sleep 600");
  ASSERT_TRUE(terminal.Shows("[ended]")) << terminal.Screen();
  const std::string screen = terminal.Screen();
  EXPECT_NE(screen.find("missing.lvb: 无法读取：找不到这个文件"), std::string::npos) << screen;  // shown in UTF-8
  EXPECT_NE(screen.find("output code page 437\n"), std::string::npos) << screen;
}

// A Chinese console (code page 936) shows every character of a path, none as '?': lvbtool
// writes it UTF-16. (Wine's console draws a character beyond U+FFFF as two marks.)
TEST(LvbtoolConsoleTest, APathOutsideGbkIsShownWhole) {
  if (!std::filesystem::exists(LVBTOOL_WINDOWS_EXE) || std::string(DIY2LVB_WINE).empty() || !Terminal::Available())
    GTEST_SKIP() << "Wine, " LVBTOOL_WINDOWS_EXE " (make windows) or tmux is missing";
  const std::string folder = MakeTempFolder();
  std::string exe = LVBTOOL_WINDOWS_EXE;
  std::replace(exe.begin(), exe.end(), '/', '\\');
  Terminal terminal(folder, "env LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all '" DIY2LVB_WINE "' cmd /c 'chcp 936 & Z:" + exe +
                                " lint missing-mö🎮.ini'; echo '[ended]'; sleep 600");
  ASSERT_TRUE(terminal.Shows("[ended]")) << terminal.Screen();
  const std::string screen = terminal.Screen();
  EXPECT_NE(screen.find("missing-mö"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("missing-m?"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("mö?"), std::string::npos) << screen;
  EXPECT_NE(screen.find(".ini: 无法读取：找不到这个文件"), std::string::npos) << screen;
}

// A file dropped onto lvbtool.exe, or a double click: a window of its own, the file shown by
// kind (or the help), and a key ends it.
TEST(LvbtoolConsoleTest, ADroppedFileIsShownAndTheWindowWaitsForAKey) {
  if (!std::filesystem::exists(LVBTOOL_WINDOWS_EXE) || std::string(DIY2LVB_WINE).empty() || !Terminal::Available())
    GTEST_SKIP() << "Wine, " LVBTOOL_WINDOWS_EXE " (make windows) or tmux is missing";
  const std::string folder = MakeTempFolder();
  std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/demo.ini");
  std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.lvb", folder + "/demo.lvb");
  // A double click without a file shows the help.
  for (const auto& [file, shown] : {std::pair<std::string, std::string>{"demo.ini", "波数：4 波，8 只僵尸，2 个旗帜波"},
                                    {"demo.lvb", "  关卡背景：枫威湖（4）"},
                                    {"", "用法：lvbtool 命令 [选项] 文件..."}}) {
    Terminal terminal(folder, "env LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all '" DIY2LVB_WINE "' '" LVBTOOL_WINDOWS_EXE "' " +
                                  file + "; echo '[ended]'; sleep 600");
    ASSERT_TRUE(terminal.Shows("请按任意键继续. . .")) << terminal.Screen();
    const std::string screen = terminal.Screen();
    EXPECT_NE(screen.find(shown), std::string::npos) << screen;
    EXPECT_EQ(screen.find("[ended]"), std::string::npos) << screen;
    terminal.Keys({"x"});
    EXPECT_TRUE(terminal.Shows("[ended]")) << terminal.Screen();
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, LvbtoolProcessTest, testing::Values(Build::kLinux, Build::kWindows, Build::kNode),
                         [](const testing::TestParamInfo<Build>& build) {
                           return build.param == Build::kLinux     ? "Linux"
                                  : build.param == Build::kWindows ? "WindowsUnderWine"
                                                                   : "WebAssemblyUnderNode";
                         });

}  // namespace
