// diy2lvb.exe under Wine: the same dialogue and the same bytes as the Linux build.
#include <gtest/gtest.h>

#include <filesystem>

#include "process.h"
#include "project_version.h"
#include "test_support.h"

namespace {

// Gives each test a fresh folder in which both builds run, so file names in the scripted answers
// are relative to it. Tests feed the answers through standard input and then look at the output,
// the exit code and the files left in the folder.
class WindowsBuildTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test sees an empty `folder`.
    if (std::string(DIY2LVB_WINE).empty() || !std::filesystem::exists(DIY2LVB_WINDOWS_EXE))
      GTEST_SKIP() << "Wine or " DIY2LVB_WINDOWS_EXE " (make windows) is missing: the Windows checks are skipped";
    folder = MakeTempFolder();
  }
  // Output is redirected, so it comes as the GBK bytes themselves.
  ProcessResult RunWindows(const std::string& input) {
    // Wine takes the ANSI code page from the locale, and zh_CN gives 936, which is GBK.
    // WINEDEBUG=-all silences Wine's own messages, which could otherwise mix with the compared
    // output.
    return RunProcess({DIY2LVB_WINE, DIY2LVB_WINDOWS_EXE}, input, folder, {"LC_ALL=zh_CN.UTF-8", "WINEDEBUG=-all"});
  }
  // The result of the run is not looked at: if no linux.lvb was written, ReadBytes returns nothing
  // and the comparison fails on the size.
  std::vector<uint8_t> CompileWithLinuxBuild(const std::string& description) {
    RunProcess({DIY2LVB_EXE}, description + "\nlinux.lvb\n", folder, {"LC_ALL=C.UTF-8"});
    return ReadBytes(folder + "/linux.lvb");
  }
  std::string folder;
};

// Both prompts stand side by side because redirected input is not echoed: neither the typed
// answers nor their line ends appear between them.
const std::string kPrompts = Gbk(u"请输入DIY文件的路径：请输入编译后的lvb文件的保存路径：");

// Leaves out the first four and the last four bytes: of two 20-byte files, bytes 4 to 15 are
// compared. The minimum of 8 keeps the range from running backwards and also stops two unreadable
// files, both empty, from counting as equal.
bool SameButStampAndChecksum(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return a.size() == b.size() && a.size() >= 8 && std::equal(a.begin() + 4, a.end() - 4, b.begin() + 4);
}

TEST_F(WindowsBuildTest, EveryExampleCompilesToTheLinuxBuildsBytes) {
  for (const char* name : {"demo", "large"}) {
    std::filesystem::copy_file(std::string(DIY2LVB_SOURCE_DIR "/examples/") + name + ".ini",
                               folder + "/" + name + ".ini");
    // The answers end in CR LF, so the CR must not become part of a file name. The second example
    // writes over the output of the first.
    const ProcessResult r = RunWindows(std::string(name) + ".ini\r\nwindows.lvb\r\n");
    EXPECT_EQ(r.exitCode, 0) << name;
    EXPECT_EQ(r.output, kPrompts) << name;
    EXPECT_TRUE(
        SameButStampAndChecksum(ReadBytes(folder + "/windows.lvb"), CompileWithLinuxBuild(std::string(name) + ".ini")))
        << name;
  }
}

TEST_F(WindowsBuildTest, AChinesePathReachesTheFileSystem) {
  // Wine maps Windows names to the Linux ones through the UTF-8 locale.
  const std::filesystem::path chineseFolder = std::filesystem::u8path(folder + "/关卡");
  std::filesystem::create_directory(chineseFolder);
  std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini",
                             chineseFolder / std::filesystem::u8path("第一关.ini"));
  // The answers are GBK with backslashes, while the test makes and reads the same files under
  // UTF-8 names with slashes.
  const ProcessResult r = RunWindows(Gbk(u"关卡\\第一关.ini\r\n关卡\\第一关.lvb\r\n"));
  EXPECT_EQ(r.output, kPrompts);
  const auto written = ReadBytes((chineseFolder / std::filesystem::u8path("第一关.lvb")).string());
  EXPECT_TRUE(SameButStampAndChecksum(written, ReadBytes(DIY2LVB_SOURCE_DIR "/examples/demo.lvb")));
}

TEST_F(WindowsBuildTest, AFailureShowsItsMessageAndTheWait) {
  ProcessResult r = RunWindows("missing.ini\r\nout.lvb\r\n");
  // The exit code is 0 after a failure too, so only the message tells it from a success.
  EXPECT_EQ(r.exitCode, 0);
  // The second prompt is absent: a description without a level name ends the dialogue before the
  // save path is asked for.
  EXPECT_EQ(r.output, Gbk(u"请输入DIY文件的路径：必须定义关卡名\n请按任意键继续. . .\n"));
  std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/demo.ini");
  r = RunWindows("demo.ini\r\nnodir\\out.lvb\r\n");
  EXPECT_EQ(r.output, kPrompts + Gbk(u"无法写入“nodir\\out.lvb”：文件夹不存在\n请按任意键继续. . .\n"));
  // A name Windows refuses is said in words, not as an error number.
  r = RunWindows("demo.ini\r\na?b.lvb\r\n");
  EXPECT_EQ(r.output, kPrompts + Gbk(u"无法写入“a?b.lvb”：文件名中有系统不允许的字符\n请按任意键继续. . .\n"));
  // Only demo.ini may remain: the failed runs must leave no output, no partial file and no new
  // folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(WindowsBuildTest, BothExecutablesDeclareLongPathsInTheirManifest) {
  for (const char* exe : {DIY2LVB_WINDOWS_EXE, LVBTOOL_WINDOWS_EXE}) {
    // SetUp has checked only the first program, so the second is passed over when it was not
    // built.
    if (!std::filesystem::exists(exe)) continue;
    const auto bytes = ReadBytes(exe);
    // The manifest is stored in the executable as plain text, so a search through the raw bytes
    // finds it.
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("<ws2:longPathAware>true</ws2:longPathAware>"),
              std::string::npos)
        << exe;
  }
}

// What Explorer shows of both programs: the icon, and the version information in Chinese.
TEST_F(WindowsBuildTest, BothExecutablesCarryTheIconAndTheirVersionInformation) {
  if (std::string(DIY2LVB_WRESTOOL).empty()) GTEST_SKIP() << "wrestool (icoutils) is missing";
  for (const auto& [exe, description] :
       {std::pair<std::string, std::u16string>{DIY2LVB_WINDOWS_EXE, u"diy2lvb：把关卡描述文件"},
        {LVBTOOL_WINDOWS_EXE, u"lvbtool：不用问答编译"}}) {
    const std::string listing = RunProcess({DIY2LVB_WRESTOOL, "-l", exe}, "", folder).output;
    // Type 14 is an icon group and type 16 a version resource; language 2052 is 0x0804, Chinese
    // (China).
    EXPECT_NE(listing.find("--type=14 --name=1 --language=2052 [type=group_icon"), std::string::npos) << listing;
    EXPECT_NE(listing.find("--type=16 --name=1 --language=2052 [type=version"), std::string::npos) << listing;
    const std::string raw = RunProcess({DIY2LVB_WRESTOOL, "-x", "--raw", "-t16", exe}, "", folder).output;
    std::u16string version(raw.size() / 2, u'\0');
    // Version strings are UTF-16, low byte first: the bytes 73 51 become 0x5173, 关. The casts to
    // unsigned char keep a byte above 0x7F from spreading its sign over the other half.
    for (size_t i = 0; i < version.size(); ++i)
      version[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                         static_cast<unsigned char>(raw[2 * i + 1]) << 8);
    // 080404B0 is the key of the string block: language 0804, then code page 04B0, which is 1200,
    // Unicode.
    for (const std::u16string& expected : {description, std::u16string(u"diy2lvb 关卡编译工具"),
                                           std::u16string(u"版权所有 © diy2lvb 的作者们"), std::u16string(u"080404B0")})
      EXPECT_NE(version.find(expected), std::u16string::npos) << exe << ": " << Utf8(expected);
    // A value follows its key after the key's end and padding.
    size_t at = version.find(u"ProductVersion");
    ASSERT_NE(at, std::u16string::npos);
    // The key has 14 characters, so the search starts at its closing NUL and stops at the first
    // character of the value, however much padding lies between.
    at = version.find_first_not_of(u'\0', at + 14);
    EXPECT_EQ(Utf8(version.substr(at, version.find(u'\0', at) - at)), DIY2LVB_VERSION) << exe;
  }
}

// diy2lvb.exe FILE, as when a description is dropped onto it; “…” typed with the
// Chinese input method at both prompts; --version.
TEST_F(WindowsBuildTest, ADroppedFileIsTheFirstAnswerAndChineseQuotesHoldPaths) {
  std::filesystem::create_directory(std::filesystem::u8path(folder + "/我的 关卡"));
  std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini",
                             std::filesystem::u8path(folder + "/我的 关卡/第 1 关.ini"));
  const std::vector<std::string> env = {"LC_ALL=zh_CN.UTF-8", "WINEDEBUG=-all"};
  // RunWindows passes no arguments, so the program is started directly. Only the save path is on
  // standard input.
  ProcessResult r = RunProcess({DIY2LVB_WINE, DIY2LVB_WINDOWS_EXE, "我的 关卡\\第 1 关.ini"},
                               Gbk(u"“我的 关卡\\第 1 关.lvb”\r\n"), folder, env);
  // The path from the command line is shown after the first prompt with a line end, as if it had
  // been typed.
  EXPECT_EQ(r.output, Gbk(u"请输入DIY文件的路径：我的 关卡\\第 1 关.ini\n请输入编译后的lvb文件的保存路径："));
  EXPECT_TRUE(SameButStampAndChecksum(ReadBytes(std::filesystem::u8path(folder + "/我的 关卡/第 1 关.lvb").string()),
                                      ReadBytes(DIY2LVB_SOURCE_DIR "/examples/demo.lvb")));
  // Double quotes hold the first path and single ones the second; both paths contain spaces.
  r = RunWindows(Gbk(u"“我的 关卡\\第 1 关.ini”\r\n‘我的 关卡\\第 2 关.lvb’\r\n"));
  EXPECT_EQ(r.output, kPrompts);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(folder + "/我的 关卡/第 2 关.lvb")));
  r = RunProcess({DIY2LVB_WINE, DIY2LVB_WINDOWS_EXE, "--version"}, "", folder, env);
  // rfind from position 0 can match only at the start, so this checks how the output begins and
  // leaves the rest open.
  EXPECT_EQ(r.output.rfind("diy2lvb " DIY2LVB_VERSION " ", 0), 0u) << r.output;
}

TEST_F(WindowsBuildTest, AnExistingFileIsReplacedWhole) {
  std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/demo.ini");
  WriteBytes(folder + "/out.lvb", "an older level that is longer than nothing");
  EXPECT_EQ(RunWindows("demo.ini\r\nout.lvb\r\n").output, kPrompts);
  EXPECT_TRUE(
      SameButStampAndChecksum(ReadBytes(folder + "/out.lvb"), ReadBytes(DIY2LVB_SOURCE_DIR "/examples/demo.lvb")));
  // demo.ini and out.lvb: replacing the old file must not leave a temporary one behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

}  // namespace
