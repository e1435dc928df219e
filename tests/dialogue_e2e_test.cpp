// diy2lvb's dialogue as authors meet it: quoted paths at the prompts, and the
// wait for a key on a real terminal (tmux), the Linux build and diy2lvb.exe under Wine (and, piped,
// diy2lvb.js under Node).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "process.h"
#include "terminal.h"
#include "test_support.h"

namespace {

enum class Build { kLinux, kWindows, kNode };

std::string BuildName(const testing::TestParamInfo<Build>& build) {
  return build.param == Build::kLinux     ? "Linux"
         : build.param == Build::kWindows ? "WindowsUnderWine"
                                          : "WebAssemblyUnderNode";
}

class DialogueTest : public testing::TestWithParam<Build> {
 protected:
  void SetUp() override {
    if (Windows() && (std::string(DIY2LVB_WINE).empty() || !std::filesystem::exists(DIY2LVB_WINDOWS_EXE)))
      GTEST_SKIP() << "Wine or " DIY2LVB_WINDOWS_EXE " (make windows) is missing: the Windows checks are skipped";
    if (GetParam() == Build::kNode && (std::string(DIY2LVB_NODE).empty() || !std::filesystem::exists(DIY2LVB_NODE_JS)))
      GTEST_SKIP() << "Node or " DIY2LVB_NODE_JS " (make web) is missing: the checks under Node are skipped";
    folder = MakeTempFolder();
    std::filesystem::create_directory(folder + "/my levels");
    std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/my levels/demo.ini");
  }
  bool Windows() const { return GetParam() == Build::kWindows; }
  std::vector<std::string> Command() const {
    return Windows() ? std::vector<std::string>{"env", "LC_ALL=zh_CN.UTF-8", "WINEDEBUG=-all", DIY2LVB_WINE,
                                                DIY2LVB_WINDOWS_EXE}
           : GetParam() == Build::kNode
               ? std::vector<std::string>{"env", "LC_ALL=C.UTF-8", DIY2LVB_NODE, DIY2LVB_NODE_JS}
               : std::vector<std::string>{"env", "LC_ALL=C.UTF-8", DIY2LVB_EXE};
  }
  // A path as the author types it, with the build's separator.
  std::string Path(std::string path) const {
    if (Windows()) std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }
  std::string folder;
};

// Redirected, the Windows build prints GBK, the Linux one UTF-8 (its locale's).
std::string Shown(Build build, std::u16string_view text) { return build == Build::kWindows ? Gbk(text) : Utf8(text); }

// The demo level, whatever its time stamp and checksum.
bool SameLevel(const std::string& path) {
  if (!std::filesystem::exists(path)) return false;
  const auto a = ReadBytes(path), b = ReadBytes(DIY2LVB_SOURCE_DIR "/examples/demo.lvb");
  return a.size() == b.size() && a.size() >= 8 && std::equal(a.begin() + 4, a.end() - 4, b.begin() + 4);
}

TEST_P(DialogueTest, AQuotedPathAtEitherPromptIsOnePathWithItsSpaces) {
  const std::string end = Windows() ? "\r\n" : "\n";  // a console answer ends in CR LF on Windows
  const std::string prompts = Shown(GetParam(), u"请输入DIY文件的路径：请输入编译后的lvb文件的保存路径：");
  struct Case {
    std::string description, output, written;
  };
  const std::vector<Case> cases = {
      {"\"my levels/demo.ini\"", "\"my levels/out.lvb\"", "my levels/out.lvb"},
      {"my levels/demo.ini", "  \"out.lvb\"", "out.lvb"},
      {"my levels/demo.ini", "\"my levels/no end quote.lvb", "my levels/no end quote.lvb"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = RunProcess(Command(), Path(c.description) + end + Path(c.output) + end, folder);
    EXPECT_EQ(r.output, prompts) << c.output;
    EXPECT_TRUE(SameLevel(folder + "/" + c.written)) << c.output;
  }
  // Unquoted, the path stops at the blank; the failure says how to give it whole.
  const ProcessResult r =
      RunProcess(Command(), Path("my levels/demo.ini") + end + Path("nodir/my levels/out.lvb") + end, folder);
  EXPECT_EQ(r.output,
            prompts + Shown(GetParam(), u"无法写入“") + Path("nodir/my") +
                Shown(GetParam(),
                      u"”：文件夹不存在\n路径中有空格时，请把整个路径放在英文双引号 \"…\" 中，或把文件拖进这个窗口。\n"
                      u"请按任意键继续. . .\n"));
}

INSTANTIATE_TEST_SUITE_P(Builds, DialogueTest, testing::Values(Build::kLinux, Build::kWindows, Build::kNode),
                         BuildName);

// After the run the shell reads one line: whatever the wait let through comes before MARK.
class KeyWaitTest : public DialogueTest {
 protected:
  void SetUp() override {
    DialogueTest::SetUp();
    if (IsSkipped()) return;
    if (!Terminal::Available()) GTEST_SKIP() << "tmux is missing";
    std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/demo.ini");
    for (const std::string& word : Command()) command += "'" + word + "' ";
    command += "; echo '[ended]'; IFS= read -r line; echo \"[shell read:$line]\"; sleep 600";
    terminal.emplace(folder, command);
  }
  // Gives `answer` (a path that cannot be written) and text typed ahead of the wait.
  void FailAndReachTheWait(const std::string& answer) {
    ASSERT_TRUE(terminal->Shows("DIY")) << terminal->Screen();
    terminal->Keys({"-l", "demo.ini"});
    terminal->Keys({"Enter"});
    ASSERT_TRUE(terminal->Shows("lvb")) << terminal->Screen();
    // One write, so that what is typed ahead is there before the wait begins.
    terminal->Keys({Path(answer), "Enter", "typed", "Space", "ahead", "Enter"});
    ASSERT_TRUE(terminal->Shows(". . .")) << terminal->Screen();
    // Neither the rest of the answer's line nor what was typed ahead is taken for the key.
    EXPECT_FALSE(terminal->Shows("[ended]", 1.5)) << terminal->Screen();
  }
  void ExpectNothingReachedTheShell() {
    ASSERT_TRUE(terminal->Shows("[ended]")) << terminal->Screen();
    terminal->Keys({"-l", "MARK"});
    terminal->Keys({"Enter"});
    ASSERT_TRUE(terminal->Shows("[shell read:")) << terminal->Screen();
    EXPECT_NE(terminal->Screen().find("[shell read:MARK]"), std::string::npos) << terminal->Screen();
  }
  std::string command;
  std::optional<Terminal> terminal;
};

TEST_P(KeyWaitTest, AnArrowKeyEndsTheWaitWhole) {
  FailAndReachTheWait("nodir/out.lvb");  // on Windows the LF after the CR is left
  terminal->Keys({"Up"});
  ExpectNothingReachedTheShell();
}

TEST_P(KeyWaitTest, PastedTextEndsTheWaitAndIsDropped) {
  FailAndReachTheWait("\"nodir/out.lvb\" rest of the line");
  terminal->Paste("pasted text\nand a second line\n");
  ExpectNothingReachedTheShell();
}

// Typed at the console: names outside GBK, read and written, and shown in a message.
TEST_P(KeyWaitTest, AnyNameTheFileSystemAcceptsCanBeTyped) {
  const std::string sub = "Jörg 🎮关卡";
  std::filesystem::create_directory(std::filesystem::u8path(folder + "/" + sub));
  std::filesystem::copy_file(folder + "/demo.ini", std::filesystem::u8path(folder + "/" + sub + "/demö🎮.ini"));
  ASSERT_TRUE(terminal->Shows("DIY")) << terminal->Screen();
  terminal->Keys({"-l", Path(sub + "/demö🎮.ini")});
  terminal->Keys({"Enter"});
  ASSERT_TRUE(terminal->Shows("lvb")) << terminal->Screen();
  terminal->Keys({"-l", "\"" + Path(sub + "/nodir/öut🎮.lvb") + "\""});
  terminal->Keys({"Enter"});
  ASSERT_TRUE(terminal->Shows(". . .")) << terminal->Screen();
  // Wine's terminal shows an emoji's halves as two replacement characters: only the rest is compared.
  EXPECT_NE(terminal->Screen().find("无法写入“Jörg "), std::string::npos) << terminal->Screen();
  EXPECT_NE(terminal->Screen().find(Path("/nodir/öut")), std::string::npos) << terminal->Screen();
  terminal->Keys({"Enter"});
  ASSERT_TRUE(terminal->Shows("[ended]")) << terminal->Screen();

  Terminal again(folder, command);
  ASSERT_TRUE(again.Shows("DIY")) << again.Screen();
  again.Keys({"-l", Path(sub + "/demö🎮.ini")});
  again.Keys({"Enter"});
  ASSERT_TRUE(again.Shows("lvb")) << again.Screen();
  again.Keys({"-l", "\"" + Path(sub + "/öut🎮.lvb") + "\""});
  again.Keys({"Enter"});
  ASSERT_TRUE(again.Shows("[ended]")) << again.Screen();
  EXPECT_TRUE(SameLevel(std::filesystem::u8path(folder + "/" + sub + "/öut🎮.lvb").string())) << again.Screen();
}

// Not under Node: on a terminal the WebAssembly runtime's console gives the program no single keys.
INSTANTIATE_TEST_SUITE_P(Builds, KeyWaitTest, testing::Values(Build::kLinux, Build::kWindows), BuildName);

}  // namespace
