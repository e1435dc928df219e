// The real executables refuse to write over what an author has: the file they
// read, however it is named or linked, and an existing description. The Linux
// builds, and the Windows builds under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "process.h"
#include "test_support.h"

namespace {

enum class Build { kLinux, kWindows, kNode };

const std::u16string kPrompts = u"请输入DIY文件的路径：请输入编译后的lvb文件的保存路径：";
const std::u16string kSameFile = u"输出文件就是输入文件本身，没有写入；用 -o 另选一个输出文件\n";
const std::u16string kExists = u"文件已存在，没有替换它；用 -o 另选输出文件，或加 --force (-f) 替换它\n";

class RefusalTest : public testing::TestWithParam<Build> {
 protected:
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
    folder = MakeTempFolder();
    const std::string examples = DIY2LVB_SOURCE_DIR "/examples/";
    for (const char* name : {"demo.ini", "a.ini", "same.lvb"})
      std::filesystem::copy_file(examples + "demo.ini", folder + "/" + name);
    for (const char* name : {"demo.lvb", "x.lvb", "y.ini"})
      std::filesystem::copy_file(examples + "demo.lvb", folder + "/" + name);
    std::filesystem::create_hard_link(folder + "/a.ini", folder + "/hard.ini");
    std::filesystem::create_symlink("a.ini", folder + "/link.ini");
  }
  ProcessResult Lvbtool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = Windows() ? std::vector<std::string>{DIY2LVB_WINE, LVBTOOL_WINDOWS_EXE}
                                    : Node()  ? std::vector<std::string>{DIY2LVB_NODE, LVBTOOL_NODE_JS}
                                              : std::vector<std::string>{LVBTOOL_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, "", folder, Environment());
  }
  ProcessResult Dialogue(const std::string& input) {
    if (Windows()) return RunProcess({DIY2LVB_WINE, DIY2LVB_WINDOWS_EXE}, input, folder, Environment());
    if (Node()) return RunProcess({DIY2LVB_NODE, DIY2LVB_NODE_JS}, input, folder, Environment());
    return RunProcess({DIY2LVB_EXE}, input, folder, Environment());
  }
  std::vector<std::string> Environment() const {
    if (Windows()) return {"LC_ALL=zh_CN.UTF-8", "WINEDEBUG=-all", "SOURCE_DATE_EPOCH=1706402496"};
    return {"LC_ALL=C.UTF-8", "SOURCE_DATE_EPOCH=1706402496"};
  }
  // Every file with its bytes, links as what they name.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> Contents() const {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      files.emplace_back(e.path().filename().string(),
                         e.is_directory() ? std::vector<uint8_t>() : ReadBytes(e.path().string()));
    std::sort(files.begin(), files.end());
    return files;
  }
  std::string folder;
};

struct Refusal {
  const char* name;
  std::vector<std::string> lvbtool;  // its arguments; none for the dialogue
  std::string dialogue;              // diy2lvb's input
  std::u16string said;               // lvbtool's standard error, or what the dialogue says after its prompts
};

TEST_P(RefusalTest, NothingAnAuthorHasIsWrittenOver) {
  const std::u16string dialogueSays = u"保存路径就是DIY文件本身，没有写入\n请按任意键继续. . .\n";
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
      {"both prompts", {}, "a.ini\na.ini\n", dialogueSays},
      {"both prompts, ./", {}, "a.ini\n./a.ini\n", dialogueSays},
      {"both prompts, a hard link", {}, "a.ini\nhard.ini\n", dialogueSays},
      {"both prompts, a symbolic link", {}, "link.ini\na.ini\n", dialogueSays},
  };
  if (Windows())
    refusals.push_back(
        {"compile onto itself in capitals", {"compile", "a.ini", "-o", "A.INI"}, "", u"A.INI: " + kSameFile});
  for (const Refusal& c : refusals) {
    Fill();
    std::filesystem::create_directory(folder + "/sub");
    const auto before = Contents();
    if (c.lvbtool.empty()) {
      const ProcessResult r = Dialogue(c.dialogue);
      EXPECT_EQ(r.exitCode, 0) << c.name;
      EXPECT_EQ(r.output, Windows() ? Gbk(kPrompts + c.said) : Utf8(kPrompts + c.said)) << c.name;
    } else {
      const ProcessResult r = Lvbtool(c.lvbtool);
      EXPECT_EQ(r.exitCode, 1) << c.name;
      EXPECT_EQ(r.error, Utf8(c.said)) << c.name;
      EXPECT_EQ(r.output, "") << c.name;
    }
    EXPECT_TRUE(Contents() == before) << c.name << ": a file changed or was added";
  }

  // Asked to, decompile does replace a description.
  Fill();
  const auto level = ReadBytes(folder + "/demo.lvb");
  ProcessResult r = Lvbtool({"decompile", "--force", "demo.lvb"});
  EXPECT_EQ(r.exitCode, 0) << r.error;
  ASSERT_EQ(Lvbtool({"decompile", "demo.lvb", "-o", "new.ini"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(folder + "/demo.ini"), ReadBytes(folder + "/new.ini"));
  EXPECT_NE(ReadBytes(folder + "/demo.ini"), ReadBytes(DIY2LVB_SOURCE_DIR "/examples/demo.ini"));
  // compile replaces its own earlier output, as a build does.
  r = Lvbtool({"compile", "a.ini", "-o", "x.lvb"});
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(ReadBytes(folder + "/x.lvb").size(), level.size());
}

INSTANTIATE_TEST_SUITE_P(Builds, RefusalTest, testing::Values(Build::kLinux, Build::kWindows, Build::kNode),
                         [](const testing::TestParamInfo<Build>& build) {
                           return build.param == Build::kLinux     ? "Linux"
                                  : build.param == Build::kWindows ? "WindowsUnderWine"
                                                                   : "WebAssemblyUnderNode";
                         });

}  // namespace
