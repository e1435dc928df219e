// The real executables refuse to write over what an author has: the file they
// read, however it is named or linked, and an existing description. The Linux
// builds, and the Windows builds under Wine.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "process.h"
#include "test_support.h"
#include "text/cp936.h"

namespace {

// Which set of executables a test runs. kLinux starts them directly, while kWindows and kNode put
// Wine or Node in front of the program's path.
enum class Build { kLinux, kWindows, kNode };

// Both prompts stand on one line because the answers come from standard input and are not echoed
// between them. The dialogue's output is compared whole, so every text expected of it begins with
// this.
const std::u16string kPrompts = u"请输入DIY文件的路径：请输入编译后的lvb文件的保存路径：";
// These texts follow a path and ": " on lvbtool's standard error, which is compared whole, so the
// closing newline counts.
const std::u16string kSameFile = u"输出文件就是输入文件本身，没有写入；用 -o 另选一个输出文件\n";
const std::u16string kExists = u"文件已存在，没有替换它；用 -o 另选输出文件，或加 --force (-f) 替换它\n";
const std::u16string kDescriptionKept = u"这是一个描述文件，没有替换它；用 -o 另选输出文件，或加 --force (-f) 替换它\n";
const std::u16string kAnotherInput = u"输出文件是这次要读的另一个输入文件，没有写入；把它们分开处理\n";
// The path before this one is the input's, not the output's: lint of a.ini with ">> hard.ini"
// names a.ini, since the tool sees only an open stream that is the same file.
const std::u16string kStandardOutputIsIt = u"标准输出就是这个输入文件，没有写入；把输出重定向到另一个文件\n";

class RefusalTest : public testing::TestWithParam<Build> {
 protected:
  // A skip here keeps the test body from running. The Linux build has no such check, so there a
  // missing executable fails the tests instead.
  void SetUp() override {
    if (Windows() && (std::string(DIY2LVB_WINE).empty() || !std::filesystem::exists(LVBTOOL_WINDOWS_EXE) ||
                      !std::filesystem::exists(DIY2LVB_WINDOWS_EXE)))
      GTEST_SKIP() << "Wine or the Windows builds (make windows) are missing: the Windows checks are skipped";
    if (Node() && (std::string(DIY2LVB_NODE).empty() || !std::filesystem::exists(LVBTOOL_NODE_JS) ||
                   !std::filesystem::exists(DIY2LVB_NODE_JS)))
      GTEST_SKIP() << "Node or the programs for Node (make web) are missing: the checks under Node are skipped";
  }
  bool Node() const { return GetParam() == Build::kNode; }
  bool Windows() const { return GetParam() == Build::kWindows; }

  // A folder holding a description and a compiled level under their own names and others'.
  void Fill() {
    // Each call moves on to a new folder, so nothing an earlier case did can reach the next one.
    // Tests must call this before running a tool, as SetUp leaves the folder unset.
    folder = MakeTempFolder();
    const std::string examples = DIY2LVB_SOURCE_DIR "/examples/";
    // Five files with the same bytes but separate identities. A tool that compared contents would
    // take demo.ini and same.lvb for one file; one that went by extension would take same.lvb and
    // b.lvb for levels.
    for (const char* name : {"demo.ini", "a.ini", "same.lvb", "b.ini", "b.lvb"})
      std::filesystem::copy_file(examples + "demo.ini", folder + "/" + name);
    // A description as an editor saves it in UTF-16, under a level's name.
    const auto gbk = ReadBytes(examples + "demo.ini");
    WriteBytes(folder + "/utf16.lvb", Utf16(AnsiToWide(std::string(gbk.begin(), gbk.end())), true));
    for (const char* name : {"demo.lvb", "x.lvb", "y.ini"})
      std::filesystem::copy_file(examples + "demo.lvb", folder + "/" + name);
    // hard.ini and a.ini are one file under two names, and link.ini leads to it through a relative
    // target. Comparing path strings would miss both.
    std::filesystem::create_hard_link(folder + "/a.ini", folder + "/hard.ini");
    std::filesystem::create_symlink("a.ini", folder + "/link.ini");
    // Its second line names the file itself, so the dialogue is told to save onto the file its own
    // answers are read from.
    WriteBytes(folder + "/answers.txt", "a.ini\nanswers.txt\n");  // diy2lvb's answers, for diy2lvb < answers.txt
  }
  // `redirect` ("< a.ini", ">> a.ini") is the shell's, as a user types it.
  ProcessResult Lvbtool(const std::vector<std::string>& args, const std::string& redirect = "") {
    std::vector<std::string> argv = Windows() ? std::vector<std::string>{DIY2LVB_WINE, LVBTOOL_WINDOWS_EXE}
                                    : Node()  ? std::vector<std::string>{DIY2LVB_NODE, LVBTOOL_NODE_JS}
                                              : std::vector<std::string>{LVBTOOL_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, "", redirect);
  }
  // With a redirect such as "< answers.txt" the shell replaces standard input, and the program
  // does not see `input`.
  ProcessResult Dialogue(const std::string& input, const std::string& redirect = "") {
    if (Windows()) return Run({DIY2LVB_WINE, DIY2LVB_WINDOWS_EXE}, input, redirect);
    if (Node()) return Run({DIY2LVB_NODE, DIY2LVB_NODE_JS}, input, redirect);
    return Run({DIY2LVB_EXE}, input, redirect);
  }
  // Killed after 20 s: what waits for a reader fails its case instead of holding the suite.
  ProcessResult Run(std::vector<std::string> argv, const std::string& input, const std::string& redirect = "") {
    // The arguments reach the program through "$@" unchanged, with the last "sh" serving as $0;
    // only `redirect` is parsed as shell text. exec puts the program in the shell's place, so the
    // kill hits the program itself and not a shell waiting for it.
    argv.insert(argv.begin(),
                {"/usr/bin/timeout", "-s", "KILL", "20", "/bin/sh", "-c", "exec \"$@\" " + redirect, "sh"});
    return RunProcess(argv, input, folder, Environment());
  }
  std::vector<std::string> Environment() const {
    // The Chinese locale gives Wine code page 936, which is why the dialogue's output is expected
    // in GBK there. WINEDEBUG=-all silences Wine's own messages, which would otherwise mix with
    // the standard error compared below.
    if (Windows()) return {"LC_ALL=zh_CN.UTF-8", "WINEDEBUG=-all", "SOURCE_DATE_EPOCH=1706402496"};
    return {"LC_ALL=C.UTF-8", "SOURCE_DATE_EPOCH=1706402496"};
  }
  // Every file with its bytes, links as what they name.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> Contents() const {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      files.emplace_back(e.path().filename().string(),
                         e.is_directory() ? std::vector<uint8_t>() : ReadBytes(e.path().string()));
    // Directory order is unspecified, so two listings can be compared only once sorted.
    std::sort(files.begin(), files.end());
    return files;
  }
  std::string folder;
};

// One command that must be refused. An empty `lvbtool` makes the loop run the dialogue with
// `dialogue` as its input; otherwise that field is ignored.
struct Refusal {
  const char* name;
  std::vector<std::string> lvbtool;  // its arguments; none for the dialogue
  std::string dialogue;              // diy2lvb's input
  std::u16string said;               // lvbtool's standard error, or what the dialogue says after its prompts
  std::string redirect = "";         // standard input or output, redirected by the shell
};

TEST_P(RefusalTest, NothingAnAuthorHasIsWrittenOver) {
  const std::u16string dialogueSays = u"保存路径就是DIY文件本身，没有写入\n请按任意键继续. . .\n";
  const std::u16string descriptionKept = u"保存路径上是一个描述文件，没有替换它\n请按任意键继续. . .\n";
  std::vector<Refusal> refusals = {
      {"compile onto itself", {"compile", "a.ini", "-o", "a.ini"}, "", u"a.ini: " + kSameFile},
      {"compile onto ./ itself", {"compile", "a.ini", "-o", "./a.ini"}, "", u"./a.ini: " + kSameFile},
      {"compile onto a hard link", {"compile", "a.ini", "-o", "hard.ini"}, "", u"hard.ini: " + kSameFile},
      {"compile onto a symbolic link", {"compile", "a.ini", "--output=link.ini"}, "", u"link.ini: " + kSameFile},
      {"compile read through a link", {"compile", "link.ini", "-o", "sub/../a.ini"}, "", u"sub/../a.ini: " + kSameFile},
      {"compile's default output", {"compile", "same.lvb"}, "", u"same.lvb: " + kSameFile},
      {"decompile's default output", {"decompile", "y.ini"}, "", u"y.ini: " + kSameFile},
      {"decompile onto itself", {"decompile", "x.lvb", "-o", "x.lvb"}, "", u"x.lvb: " + kSameFile},
      {"decompile onto itself, forced", {"decompile", "-f", "x.lvb", "-o", "./x.lvb"}, "", u"./x.lvb: " + kSameFile},
      {"decompile onto a description", {"decompile", "demo.lvb"}, "", u"demo.ini: " + kExists},
      {"decompile onto another file", {"decompile", "x.lvb", "-o", "a.ini"}, "", u"a.ini: " + kExists},
      {"chart onto its input", {"chart", "a.ini", "-o", "link.ini"}, "", u"link.ini: " + kSameFile},
      {"compile onto a description", {"compile", "demo.ini", "-o", "same.lvb"}, "", u"same.lvb: " + kDescriptionKept},
      {"compile onto a UTF-16 description",
       {"compile", "a.ini", "-o", "utf16.lvb"},
       "",
       u"utf16.lvb: " + kDescriptionKept},
      {"compile onto a link to a description",
       {"compile", "demo.ini", "-o", "link.ini"},
       "",
       u"link.ini: " + kDescriptionKept},
      {"compile with a description as its second input",
       {"compile", "b.ini", "b.lvb"},
       "",
       u"b.lvb: " + kAnotherInput + u"b.lvb: " + kSameFile},
      {"chart onto a description", {"chart", "x.lvb", "-o", "demo.ini"}, "", u"demo.ini: " + kDescriptionKept},
      {"compile from standard input onto it", {"compile", "-", "-o", "a.ini"}, "", u"a.ini: " + kSameFile, "< a.ini"},
      {"compile from standard input onto a link to it",
       {"compile", "-", "-o", "hard.ini"},
       "",
       u"hard.ini: " + kSameFile,
       "< a.ini"},
      {"decompile from standard input onto it, forced",
       {"decompile", "-f", "-", "-o", "x.lvb"},
       "",
       u"x.lvb: " + kSameFile,
       "< x.lvb"},
      {"chart from standard input onto it", {"chart", "-", "-o", "a.ini"}, "", u"a.ini: " + kSameFile, "< a.ini"},
      {"compile to standard output appended to its input",
       {"compile", "a.ini", "-o", "-"},
       "",
       u"a.ini: " + kStandardOutputIsIt,
       ">> a.ini"},
      {"decompile to standard output appended to its input",
       {"decompile", "x.lvb", "-o", "-"},
       "",
       u"x.lvb: " + kStandardOutputIsIt,
       ">> x.lvb"},
      {"lint appended to its input",
       {"lint", "demo.ini", "a.ini"},
       "",
       u"a.ini: " + kStandardOutputIsIt,
       ">> hard.ini"},
      {"dump appended to its input", {"dump", "x.lvb"}, "", u"x.lvb: " + kStandardOutputIsIt, ">> x.lvb"},
      {"a file shown, appended to itself", {"a.ini"}, "", u"a.ini: " + kStandardOutputIsIt, ">> a.ini"},
      {"both prompts", {}, "a.ini\na.ini\n", dialogueSays},
      {"both prompts, ./", {}, "a.ini\n./a.ini\n", dialogueSays},
      {"both prompts, a hard link", {}, "a.ini\nhard.ini\n", dialogueSays},
      {"both prompts, a symbolic link", {}, "link.ini\na.ini\n", dialogueSays},
      {"another description at the second prompt", {}, "a.ini\ndemo.ini\n", descriptionKept},
      {"a description named .lvb at the second prompt", {}, "a.ini\nsame.lvb\n", descriptionKept},
      {"a UTF-16 description at the second prompt", {}, "a.ini\nutf16.lvb\n", descriptionKept},
      {"the answers' own file at the second prompt",
       {},
       "",
       u"保存路径就是标准输入读的文件，没有写入\n请按任意键继续. . .\n",
       "< answers.txt"},
  };
  // Windows names ignore case, so A.INI is a.ini there; on Linux it would name a new file and the
  // compile would succeed.
  if (Windows())
    refusals.push_back(
        {"compile onto itself in capitals", {"compile", "a.ini", "-o", "A.INI"}, "", u"A.INI: " + kSameFile});
  for (const Refusal& c : refusals) {
    Fill();
    // The path sub/../a.ini resolves only if sub exists. It is made before the listing is taken,
    // so it does not count as an added file.
    std::filesystem::create_directory(folder + "/sub");
    const auto before = Contents();
    if (c.lvbtool.empty()) {
      const ProcessResult r = Dialogue(c.dialogue, c.redirect);
      // The dialogue ends with 0 even when it refuses, so only its text tells a refusal from a
      // success.
      EXPECT_EQ(r.exitCode, 0) << c.name;
      EXPECT_EQ(r.output, Windows() ? Gbk(kPrompts + c.said) : Utf8(kPrompts + c.said)) << c.name;
    } else {
      const ProcessResult r = Lvbtool(c.lvbtool, c.redirect);
      EXPECT_EQ(r.exitCode, 1) << c.name;
      EXPECT_EQ(r.error, Utf8(c.said)) << c.name;
      EXPECT_EQ(r.output, "") << c.name;
    }
    // Names are compared along with bytes, so a temporary file left behind fails the case too.
    // This also covers the cases with ">>", where output would land in the file and not in
    // r.output.
    EXPECT_TRUE(Contents() == before) << c.name << ": a file changed or was added";
  }

  // Asked to, decompile does replace a description.
  Fill();
  const auto level = ReadBytes(folder + "/demo.lvb");
  ProcessResult r = Lvbtool({"decompile", "--force", "demo.lvb"});
  EXPECT_EQ(r.exitCode, 0) << r.error;
  // new.ini does not exist yet, so this needs no force. It gives the text that the forced run must
  // have put into demo.ini.
  ASSERT_EQ(Lvbtool({"decompile", "demo.lvb", "-o", "new.ini"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(folder + "/demo.ini"), ReadBytes(folder + "/new.ini"));
  // Without this the line above could not show a replacement: demo.ini must no longer be the
  // example it was copied from.
  EXPECT_NE(ReadBytes(folder + "/demo.ini"), ReadBytes(DIY2LVB_SOURCE_DIR "/examples/demo.ini"));
  // compile replaces its own earlier output, as a build does, and a settings file is no description.
  r = Lvbtool({"compile", "a.ini", "-o", "x.lvb"});
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(ReadBytes(folder + "/x.lvb").size(), level.size());
  WriteBytes(folder + "/settings.lvb", "[Settings]\nsound=on\n");
  ASSERT_EQ(Lvbtool({"compile", "a.ini", "-o", "settings.lvb"}).exitCode, 0);
  // The short settings text can't have a level's size, so equal sizes show it was replaced without
  // force.
  EXPECT_EQ(ReadBytes(folder + "/settings.lvb").size(), level.size());
  // Asked to, compile and chart replace a description; the dialogue replaces an old level.
  r = Lvbtool({"compile", "--force", "a.ini", "-o", "same.lvb"});
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(ReadBytes(folder + "/same.lvb").size(), level.size());
  r = Lvbtool({"chart", "-f", "x.lvb", "-o", "b.ini"});
  EXPECT_EQ(r.exitCode, 0) << r.error;
  // A chart begins with '<', so the first byte shows that b.ini now holds one.
  EXPECT_EQ(ReadBytes(folder + "/b.ini")[0], '<');
  r = Dialogue("a.ini\nx.lvb\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadBytes(folder + "/x.lvb").size(), level.size());
}

// What is no file is refused in words, never waited on; a stream of the process is written to.
TEST_P(RefusalTest, NoFileToWriteIntoIsRefusedWithoutWaiting) {
  Fill();
  struct Case {
    std::vector<std::string> lvbtool;
    std::string dialogue;
    std::u16string said;  // after the path
  };
  std::vector<Case> cases;
  if (Windows()) {
    // Reserved names count in any letter case and with an extension: nul.lvb is still the device
    // NUL, not a file.
    for (const char* name : {"CON", "nul.lvb", "Aux.ini", "COM1.lvb", "lpt3"}) {
      cases.push_back({{"compile", "a.ini", "-o", name}, "", u": 无法写入：这是系统保留的设备名\n"});
      // The dialogue puts the path in quotation marks, so its text after the path begins with the
      // closing one.
      cases.push_back({{}, std::string("a.ini\n") + name + "\n", u"”：这是系统保留的设备名\n"});
    }
  }
  {  // Wine sees the same pipe and device as a Windows program
    // Nobody reads from this pipe, so simply opening it for writing would block until Run's time
    // limit kills the program.
    ASSERT_EQ(mkfifo((folder + "/pipe.lvb").c_str(), 0644), 0);
    cases.push_back({{"compile", "a.ini", "-o", "pipe.lvb"}, "", u": 无法写入：这是一个命名管道\n"});
    cases.push_back({{}, "a.ini\npipe.lvb\n", u"”：这是一个命名管道\n"});
    cases.push_back({{"chart", "a.ini", "-o", "/dev/null"}, "", u": 无法写入：这是一个设备\n"});
    cases.push_back({{}, "a.ini\n/dev/null\n", u"”：这是一个设备\n"});
  }
  for (const Case& c : cases) {
    // The dialogue's path is its second answer: "a.ini\n" takes 6 characters and the last newline
    // 1, so "a.ini\npipe.lvb\n" with 15 gives the 8 of "pipe.lvb". A new case must keep a.ini as
    // its first answer, or the path as lvbtool's last argument.
    const std::string path = c.lvbtool.empty() ? c.dialogue.substr(6, c.dialogue.size() - 7) : c.lvbtool.back();
    if (c.lvbtool.empty()) {
      const ProcessResult r = Dialogue(c.dialogue);
      const std::u16string said = kPrompts + u"无法写入“" + AnsiToWide(path) + c.said + u"请按任意键继续. . .\n";
      EXPECT_EQ(r.output, Windows() ? Gbk(said) : Utf8(said)) << path;
    } else {
      const ProcessResult r = Lvbtool(c.lvbtool);
      EXPECT_EQ(r.exitCode, 1) << path;
      EXPECT_EQ(r.error, path + Utf8(c.said)) << path;
    }
  }
  // Standard output is a pipe here: its names are written to, as it is.
  const auto level = ReadBytes(folder + "/demo.lvb");
  for (const char* stream : {"/dev/stdout", "/proc/self/fd/1"}) {
    // These paths belong to Linux, so the Windows build leaves the loop at once.
    if (Windows()) break;
    const ProcessResult r = Lvbtool({"compile", "demo.ini", "-o", stream});
    EXPECT_EQ(r.exitCode, 0) << stream << ": " << r.error;
    // Equal sizes mean that the whole level went through the pipe with no message mixed in.
    EXPECT_EQ(r.output.size(), level.size()) << stream;
  }
}

// What a run ended by force left (a temporary file no run holds open) goes
// with the next write in that folder; any other name stays. The runtime under
// Node has no locks to tell a live run's file from a dead one's: it keeps them.
TEST_P(RefusalTest, TheNextWriteRemovesWhatAKilledRunLeftAndNothingElse) {
  if (Node()) GTEST_SKIP() << "no locks under Node: leftovers are kept";
  Fill();
  // Each name misses the temporary files' pattern by one trait: five characters after the dash
  // instead of six, another prefix, no leading dot.
  const std::vector<std::string> others = {".diy2lvb-abc12.tmp", ".other.tmp", "diy2lvb-abc123.tmp"};
  for (const std::string& name : others) WriteBytes(folder + "/" + name, "keep");
  // No process holds this file open, which is what marks it as left by a dead run.
  WriteBytes(folder + "/.diy2lvb-dead00.tmp", "left over");
  const auto before = Contents();
  ASSERT_EQ(Lvbtool({"compile", "a.ini", "-o", "new.lvb"}).exitCode, 0);
  auto after = Contents();
  // Two differences are allowed, the new level and the removed leftover. Each is taken out of its
  // own listing, and the rest must match byte for byte.
  after.erase(std::remove_if(after.begin(), after.end(), [](const auto& f) { return f.first == "new.lvb"; }),
              after.end());
  auto expected = before;
  expected.erase(
      std::remove_if(expected.begin(), expected.end(), [](const auto& f) { return f.first == ".diy2lvb-dead00.tmp"; }),
      expected.end());
  EXPECT_TRUE(after == expected);
}

INSTANTIATE_TEST_SUITE_P(Builds, RefusalTest, testing::Values(Build::kLinux, Build::kWindows, Build::kNode),
                         [](const testing::TestParamInfo<Build>& build) {
                           // These become the last part of each test's name, where googletest
                           // accepts only letters, digits and underscores.
                           return build.param == Build::kLinux     ? "Linux"
                                  : build.param == Build::kWindows ? "WindowsUnderWine"
                                                                   : "WebAssemblyUnderNode";
                         });

}  // namespace
