/*
 * Runs the tool in-process through RunLvbtool, with standard input, clock and SOURCE_DATE_EPOCH
 * supplied by the test, and checks exit status, messages and the files left behind. The fixture
 * prepares a folder holding a copy of the demo description, and its Run starts each command with a
 * fresh ToolIo. Results are held against the example files or against a second route to the same
 * bytes. Where time stamps differ, the comparison leaves out the first four bytes, the stamp, and
 * the last four, the checksum. The tests of output in pieces fill a ToolIo themselves to watch
 * each flush.
 */
#include "lvbtool/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "compiled/level_reader.h"
#include "report/decompile.h"
#include "report/json.h"
#include "test_support.h"

namespace {

// GoogleTest makes a new fixture object and calls SetUp for each test, so tests share neither io
// nor stdinText.
class LvbtoolTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTempFolder();
    std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/demo.ini");
  }
  // An epoch of nullopt stands for a variable that is not set; an empty string is one that is set
  // to nothing, which compile rejects.
  int Run(std::vector<std::string> args, std::optional<std::string> epoch = std::nullopt,
          Language language = Language::kChinese) {
    // Starting afresh means io.out and io.err hold the last run alone. Copy what is needed before
    // calling Run again.
    io = ToolIo{};
    io.language = language;
    io.sourceDateEpoch = std::move(epoch);
    // A fixed clock makes default time stamps predictable: 1000 seconds.
    io.clock = [] { return int64_t{1000}; };
    // Reads stdinText when the command asks for input, so a test sets it before Run. It keeps its
    // value over later runs.
    io.standardInput = [this] { return ReadResult(FileBytes(stdinText)); };
    return RunLvbtool(args, io);
  }
  std::string folder;
  std::string stdinText;
  ToolIo io;
};

TEST_F(LvbtoolTest, HelpAndVersion) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
    EXPECT_EQ(Run(args), kExitOk);
    EXPECT_EQ(io.out.rfind("用法：lvbtool 命令 [选项] 文件...\n", 0), 0u) << io.out;
    // The line break and indent before the name and the space after it pin a row of the command
    // list; the name inside some help sentence would not do.
    for (const CommandSpec& command : Commands())
      EXPECT_NE(io.out.find("\n  " + std::string(command.name) + " "), std::string::npos) << command.name;
    EXPECT_NE(io.out.find("\n命令：\n"), std::string::npos);
    EXPECT_EQ(Run(args, std::nullopt, Language::kEnglish), kExitOk);
    EXPECT_EQ(io.out.rfind("usage: lvbtool COMMAND [OPTIONS] FILE...\n", 0), 0u) << io.out;
    EXPECT_NE(io.out.find("\ncommands:\n  compile [OPTIONS] DESC.ini...  "), std::string::npos) << io.out;
  }
  // The third form has an operand as well: help still wins, and x.ini is not opened.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"compile", "--help"}, {"help", "compile"}, {"compile", "x.ini", "-h"}}) {
    EXPECT_EQ(Run(args), kExitOk);
    EXPECT_EQ(io.out.rfind("用法：lvbtool compile [选项] DESC.ini...\n像 diy2lvb 一样编译", 0), 0u) << io.out;
    EXPECT_NE(io.out.find("\n选项：\n  -o, --output=OUT.lvb     写到 OUT.lvb"), std::string::npos) << io.out;
    EXPECT_EQ(Run(args, std::nullopt, Language::kEnglish), kExitOk);
    EXPECT_EQ(io.out.rfind("usage: lvbtool compile [OPTIONS] DESC.ini...\n", 0), 0u) << io.out;
    EXPECT_NE(io.out.find("  -o, --output=OUT.lvb     write to OUT.lvb"), std::string::npos);
  }
  EXPECT_EQ(Run({"--version"}), kExitOk);
  EXPECT_EQ(io.out.rfind("lvbtool ", 0), 0u);
}

// The problem on one line, the pointer to --help on the next, in either
// language; nothing on standard output.
TEST_F(LvbtoolTest, UsageErrorsAreTwoLinesAndExitTwo) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> epoch;
    std::string chinese, english;
  };
  // The expected texts are beginnings, so some stop before the message does. 4294967296 is one
  // more than 32 bits hold, and 99999999999999999999 is too large for 64 bits, so a number that
  // overflows while being read must be refused too, not wrapped into range.
  const std::vector<Case> cases = {
      {{}, {}, "没有给出命令", "no command given"},
      {{"frob"}, {}, "没有“frob”这个命令", "unknown command 'frob'"},
      {{"--frob"}, {}, "没有“--frob”这个选项", "unknown option '--frob'"},
      {{"compile"}, {}, "compile 需要 DESC.ini...", "compile needs DESC.ini..."},
      {{"dump", "a.lvb", "b.lvb"},
       {},
       "dump 最多带 1 个 LEVEL.lvb，却给了 2 个",
       "dump takes at most 1 LEVEL.lvb, but got 2"},
      {{"dump", "x.lvb", "--jsn"}, {}, "dump 没有“--jsn”这个选项", "unknown option '--jsn' for dump"},
      {{"dump", "x.lvb", "-j"}, {}, "dump 没有“-j”这个选项", "unknown option '-j' for dump"},
      {{"dump", "x.lvb", "--json=yes"}, {}, "选项“--json”不带值", "option '--json' takes no value"},
      {{"lsp", "x"}, {}, "lsp 不带参数，却给了“x”", "lsp takes no argument, but got 'x'"},
      {{"names", "trees"},
       {},
       "names 只接受 scenes、difficulties、zombies、plants 之一，不接受“trees”",
       "names takes one of scenes, difficulties, zombies, plants, not 'trees'"},
      {{"compile", "a.ini", "-o"}, {}, "选项“-o”后面要有一个值（OUT.lvb）", "option '-o' needs a value (OUT.lvb)"},
      {{"compile", "a.ini", "--output"},
       {},
       "选项“--output”后面要有一个值（OUT.lvb）",
       "option '--output' needs a value (OUT.lvb)"},
      {{"compile", "a.ini", "--timestamp", "soon"},
       {},
       "--timestamp 的值“soon”不是 0 到 4294967295 之间的秒数",
       "--timestamp 'soon' is not a number of seconds"},
      {{"compile", "a.ini", "--timestamp=4294967296"},
       {},
       "--timestamp 的值“4294967296”不是",
       "--timestamp '4294967296' is not"},
      {{"compile", "a.ini", "--timestamp=99999999999999999999"},
       {},
       "--timestamp 的值“99999999999999999999”不是",
       "--timestamp '99999999999999999999' is not"},
      {{"compile", "a.ini", "--timestamp=-1"}, {}, "--timestamp 的值“-1”不是", "--timestamp '-1' is not"},
      {{"compile", "a.ini", "--timestamp="}, {}, "--timestamp 的值“”不是", "--timestamp '' is not"},
      {{"compile", "a.ini"},
       "4294967296",
       "SOURCE_DATE_EPOCH 的值“4294967296”不是",
       "SOURCE_DATE_EPOCH '4294967296' is not"},
      {{"compile", "a.ini"}, "", "SOURCE_DATE_EPOCH 的值“”不是", "SOURCE_DATE_EPOCH '' is not"},
      {{"compile", "a.ini", "b.ini", "-o", "x.lvb"},
       {},
       "--output 只能指定一个文件，却给了 2 个描述文件",
       "--output names one file, but 2 descriptions"},
      {{"lint", "-", "-"}, {}, "标准输入（-）只能读一次", "standard input (-) can be read only once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(Run(c.args, c.epoch), kExitUsage);
    EXPECT_EQ(io.err.rfind("lvbtool：" + c.chinese, 0), 0u) << io.err;
    // One line break ends the problem and one ends the pointer to --help, so a message that itself
    // broke over lines would fail here.
    EXPECT_EQ(std::count(io.err.begin(), io.err.end(), '\n'), 2) << io.err;
    EXPECT_TRUE(io.err.ends_with("\n用“lvbtool --help”查看用法。\n")) << io.err;
    EXPECT_TRUE(io.out.empty());
    EXPECT_EQ(Run(c.args, c.epoch, Language::kEnglish), kExitUsage);
    EXPECT_EQ(io.err.rfind("lvbtool: " + c.english, 0), 0u) << io.err;
    EXPECT_EQ(std::count(io.err.begin(), io.err.end(), '\n'), 2) << io.err;
    EXPECT_TRUE(io.err.ends_with("\nTry 'lvbtool --help'.\n")) << io.err;
  }
  // A usage error is found before any file is touched.
  EXPECT_FALSE(std::filesystem::exists(folder + "/a.lvb"));
}

// Every spelling of an option means the same; a value is taken as it stands.
TEST_F(LvbtoolTest, OptionSpellings) {
  const std::string demo = folder + "/demo.ini", out = folder + "/out.lvb";
  // The time stamp is fixed throughout this test; without it the files could not be compared byte
  // for byte.
  ASSERT_EQ(Run({"compile", demo, "-o", out, "--timestamp", "1706402496"}), kExitOk) << io.err;
  const auto expected = ReadBytes(out);
  const std::vector<std::vector<std::string>> spellings = {
      {"compile", demo, "-o" + out, "--timestamp=1706402496"},
      {"compile", demo, "--output", out, "--timestamp=1706402496"},
      {"compile", "--output=" + out, "--timestamp", "1706402496", demo},
      {"compile", "-o", "ignored.lvb", "-o", out, demo, "--timestamp=1706402496"},  // the last one counts
      {"compile", "--timestamp=1706402496", "--", demo, "-o", out},
  };
  // Stops before the last spelling, which means something else and is checked on its own below.
  for (size_t i = 0; i + 1 < spellings.size(); ++i) {
    // Without this, a spelling that wrote nothing would pass on the file of the one before.
    std::filesystem::remove(out);
    ASSERT_EQ(Run(spellings[i]), kExitOk) << io.err;
    EXPECT_EQ(ReadBytes(out), expected) << testing::PrintToString(spellings[i]);
  }
  // After --, "-o" is a description; it is missing, the others are compiled anyway.
  std::filesystem::remove(out);
  // Here demo, "-o" and the output path are three descriptions. The last two do not exist, hence
  // the fault, and demo is compiled to its default place beside itself.
  EXPECT_EQ(Run(spellings.back()), kExitFault);
  EXPECT_NE(io.err.find("-o: "), std::string::npos) << io.err;
  EXPECT_EQ(ReadBytes(folder + "/demo.lvb"), expected);

  // `-o --help` names a file; it prints no help.
  ASSERT_EQ(Run({"compile", demo, "-o", folder + "/--help", "--timestamp=1706402496"}), kExitOk) << io.err;
  // Printed help would have landed here.
  EXPECT_TRUE(io.out.empty());
  EXPECT_EQ(ReadBytes(folder + "/--help"), expected);
  // A file whose name begins with a dash, after --.
  std::filesystem::copy_file(demo, folder + "/-x.ini");
  ASSERT_EQ(Run({"compile", "--timestamp=1706402496", "--", folder + "/-x.ini"}), kExitOk) << io.err;
  // Without -o the output takes the input's name with the extension replaced, leading dash
  // included.
  EXPECT_EQ(ReadBytes(folder + "/-x.lvb"), expected);
  // The largest time stamp fits.
  ASSERT_EQ(Run({"compile", demo, "-o", out, "--timestamp=4294967295"}), kExitOk) << io.err;
  // The stamp is the first four bytes of the file, and 4294967295 is FFFFFFFF in hexadecimal.
  EXPECT_EQ(ToHex(ReadBytes(out).data(), 4), "FF FF FF FF");
}

// "-" reads standard input and, after -o, writes standard output: the same bytes as files.
TEST_F(LvbtoolTest, StandardInputAndOutputGiveTheSameBytesAsFiles) {
  const std::string demo = folder + "/demo.ini";
  const auto demoBytes = ReadBytes(demo);
  // Sets the input, runs with a fixed epoch so that stamps agree, and returns a copy of the
  // output, which the next Run would otherwise replace. It uses EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  const auto run = [&](std::vector<std::string> args, std::string input) {
    stdinText = std::move(input);
    EXPECT_EQ(Run(args, "1706402496"), kExitOk) << io.err;
    return io.out;
  };
  run({"compile", demo, "-o", folder + "/file.lvb"}, "");
  const auto file = ReadBytes(folder + "/file.lvb");
  const std::string text(demoBytes.begin(), demoBytes.end());
  // Three routes to the same bytes: "-" at both ends, "-" with no -o, and a file in with the
  // joined spelling "-o-".
  EXPECT_EQ(run({"compile", "-", "-o", "-"}, text), std::string(file.begin(), file.end()));
  EXPECT_EQ(run({"compile", "-"}, text), std::string(file.begin(), file.end()));  // standard input goes out
  EXPECT_EQ(run({"compile", demo, "-o-"}, ""), std::string(file.begin(), file.end()));
  run({"compile", "-", "-o", folder + "/piped.lvb"}, text);
  EXPECT_EQ(ReadBytes(folder + "/piped.lvb"), file);

  const std::string level(file.begin(), file.end());
  // Both sides run the tool. Each call sets its own input and returns its own copy, so the order
  // in which they are evaluated does not matter.
  EXPECT_EQ(run({"dump", "-"}, level), run({"dump", folder + "/file.lvb"}, ""));
  EXPECT_EQ(run({"dump", "--json", "-"}, level), run({"dump", "--json", folder + "/file.lvb"}, ""));
  run({"decompile", folder + "/file.lvb", "-o", folder + "/back.ini"}, "");
  const auto back = ReadBytes(folder + "/back.ini");
  EXPECT_EQ(run({"decompile", "-", "-o", "-"}, level), std::string(back.begin(), back.end()));
  stdinText = text;
  // Called directly since the helper expects success, while the demo has a finding. The label in
  // brackets takes the place of a file name in front of the line number.
  EXPECT_EQ(Run({"lint", "-"}), kExitFault);
  EXPECT_EQ(io.out.rfind("（标准输入）:38: ", 0), 0u) << io.out;
}

TEST_F(LvbtoolTest, SeveralFilesAreEachHandledAndOneFaultGivesExitOne) {
  // Lacks the author's name, so it fails to compile.
  WriteBytes(folder + "/bad.ini", Gbk(u"[文件信息]\n关卡名=a\n"));
  std::filesystem::copy_file(folder + "/demo.ini", folder + "/other.ini");
  // The faulty and the missing file stand between two good ones: other.lvb below shows that a
  // fault does not stop the files after it.
  EXPECT_EQ(Run({"compile", folder + "/demo.ini", folder + "/bad.ini", folder + "/missing.ini", folder + "/other.ini"}),
            kExitFault);
  EXPECT_TRUE(std::filesystem::exists(folder + "/demo.lvb"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/other.lvb"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/bad.lvb"));
  EXPECT_NE(io.err.find(folder + "/bad.ini:1: 必须定义作者名"), std::string::npos) << io.err;
  EXPECT_NE(io.err.find(folder + "/missing.ini: "), std::string::npos) << io.err;
  ASSERT_EQ(Run({"compile", folder + "/demo.ini", folder + "/other.ini"}), kExitOk) << io.err;

  // lint: every file's findings in order, then the count of all, on standard output.
  WriteBytes(folder + "/clean.ini",
             Gbk(u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n"
                 u"[波数信息]\n关卡总波数=1\n第1波僵尸1类型=普通僵尸\n"));
  EXPECT_EQ(Run({"lint", folder + "/demo.ini", folder + "/missing.ini", folder + "/clean.ini", folder + "/other.ini"}),
            kExitFault);
  const size_t first = io.out.find(folder + "/demo.ini:38: "), second = io.out.find(folder + "/other.ini:38: ");
  EXPECT_NE(first, std::string::npos) << io.out;
  EXPECT_NE(second, std::string::npos) << io.out;
  EXPECT_LT(first, second);
  EXPECT_TRUE(io.out.ends_with("\n2 处发现，1 个文件无法读取\n")) << io.out;
  EXPECT_NE(io.err.find("missing.ini: "), std::string::npos);
  // Naming a file twice is fine, unlike naming standard input twice, which is a usage error.
  EXPECT_EQ(Run({"lint", folder + "/clean.ini", folder + "/clean.ini"}), kExitOk);
}

TEST_F(LvbtoolTest, CompileGivesTheSameBytesAsTheDialogueAndCanBeReproduced) {
  ASSERT_EQ(Run({"compile", folder + "/demo.ini", "--timestamp", "1706402496"}), kExitOk) << io.err;
  const auto first = ReadBytes(folder + "/demo.lvb");
  const auto golden = ReadBytes(DIY2LVB_SOURCE_DIR "/examples/demo.lvb");
  ASSERT_EQ(first.size(), golden.size());
  // The golden file has a stamp of its own, so the stamp and the checksum at the end are left out;
  // everything between must agree.
  EXPECT_TRUE(std::equal(first.begin() + 4, first.end() - 4, golden.begin() + 4));
  // 1706402496 is 65B5A2C0 in hexadecimal, stored with the lowest byte first.
  EXPECT_EQ(ToHex(first.data(), 4), "C0 A2 B5 65");
  ASSERT_EQ(Run({"compile", folder + "/demo.ini", "-o", folder + "/again.lvb"}, "1706402496"), kExitOk);
  // The environment's value and the --timestamp option must lead to identical files, checksum
  // included.
  EXPECT_EQ(ReadBytes(folder + "/again.lvb"), first);  // SOURCE_DATE_EPOCH
  ASSERT_EQ(Run({"compile", folder + "/demo.ini", "-o", folder + "/now.lvb"}), kExitOk);
  // No option and no epoch, so the fixture's clock is used: 1000 is 3E8 in hexadecimal, lowest
  // byte first.
  EXPECT_EQ(ToHex(ReadBytes(folder + "/now.lvb").data(), 4), "E8 03 00 00");  // the clock
}

TEST_F(LvbtoolTest, ACompileFaultNamesTheKeyAndLineAndWritesNothing) {
  WriteBytes(folder + "/bad.ini",
             Gbk(u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖\n关卡难度=easy\n"));
  EXPECT_EQ(Run({"compile", folder + "/bad.ini"}), kExitFault);
  // Compared whole: one line with path, line, message and key, and no pointer to --help, since the
  // command line was in order. The fault is "easy" in small letters; the clean descriptions in
  // these tests write "Easy".
  EXPECT_EQ(io.err, folder + "/bad.ini:7: 未定义的难度名（[基础信息] 关卡难度）\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/bad.lvb"));
  EXPECT_EQ(Run({"compile", folder + "/missing.ini"}), kExitFault);
  EXPECT_NE(io.err.find("missing.ini: "), std::string::npos);
}

// A file in place of a command, as a file dropped onto lvbtool.exe arrives: shown as its kind asks.
TEST_F(LvbtoolTest, AFileInPlaceOfACommandIsShownAsItsKindAsks) {
  EXPECT_EQ(Run({folder + "/demo.ini"}), kExitFault);  // the demo's gap before zombie 5 of wave 4
  EXPECT_EQ(io.out.rfind(folder + "/demo.ini:38: ", 0), 0u) << io.out;
  EXPECT_NE(io.out.find("\n1 处发现\n\n关卡名：迷雾中的花园\n"), std::string::npos) << io.out;
  EXPECT_NE(io.out.find("\n波数：4 波，8 只僵尸，2 个旗帜波\n"), std::string::npos) << io.out;
  EXPECT_NE(io.out.find("\n关卡简介：第一次来到枫威湖？<br/>守住五条路"), std::string::npos) << io.out;
  EXPECT_TRUE(io.out.ends_with("\n卡槽卡片：豌豆射手、向日葵\n")) << io.out;  // no time stamp of now
  // One that does not compile: lint's findings say why, and there is no summary.
  WriteBytes(folder + "/bad.ini", Gbk(u"[文件信息]\n关卡名=a\n"));
  EXPECT_EQ(Run({folder + "/bad.ini"}), kExitFault);
  EXPECT_NE(io.out.find("必须定义作者名"), std::string::npos) << io.out;
  // The summary begins with the level's name, so finding that label would mean a summary was
  // printed.
  EXPECT_EQ(io.out.find("关卡名："), std::string::npos) << io.out;
  const auto dump = [&](const std::vector<std::string>& args) {
    EXPECT_EQ(Run(args), kExitOk);
    return io.out;
  };
  // A compiled level given by itself must print exactly what the dump command prints for it.
  EXPECT_EQ(dump({DIY2LVB_SOURCE_DIR "/examples/demo.lvb"}), dump({"dump", DIY2LVB_SOURCE_DIR "/examples/demo.lvb"}));
  // Several files dropped at once: each in turn.
  EXPECT_EQ(Run({DIY2LVB_SOURCE_DIR "/examples/demo.lvb", folder + "/bad.ini"}), kExitFault);
  EXPECT_EQ(io.out.rfind(dump({DIY2LVB_SOURCE_DIR "/examples/demo.lvb"}), 0), 0u);
  // What is there but no description, or not there at all, is said in words, not taken for a command.
  WriteBytes(folder + "/picture.png", "\x89PNG\r\n\x1A\n");
  // Each path must be treated as a file, ending in a fault and not a usage error. The last has no
  // folder in front and does not exist, so its extension alone has to mark it as a file.
  const struct {
    std::string path, says;
  } faults[] = {{folder + "/picture.png", "picture.png: " + Utf8(u"既不是描述文件，也不是编译后的关卡文件")},
                {folder, Utf8(u"文件夹")},
                {folder + "/missing.ini", "missing.ini: "},
                {"missing.LVB", "missing.LVB: "}};
  for (const auto& fault : faults) {
    EXPECT_EQ(Run({fault.path}), kExitFault) << fault.path;
    EXPECT_NE(io.err.find(fault.says), std::string::npos) << io.err;
    // A description's missing-key message here would mean that the file had been read as a
    // description after all.
    EXPECT_EQ(io.out.find(Utf8(u"必须定义")), std::string::npos) << io.out;
  }
  // A description in UTF-16 without its mark is no description as the compiler reads it: lint says why.
  std::u16string utf16 = u"[文件信息]\n关卡名=a\n";
  // Writes the code units as raw bytes, two for each, with no byte order mark in front.
  WriteBytes(folder + "/utf16.ini", std::string(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2));
  EXPECT_EQ(Run({folder + "/utf16.ini"}), kExitFault);
  EXPECT_NE(io.out.find("UTF-16"), std::string::npos) << io.out << io.err;
  // A word that is no path is still no command.
  EXPECT_EQ(Run({"complie"}), kExitUsage);
  EXPECT_NE(io.err.find("这个命令"), std::string::npos);
}

TEST_F(LvbtoolTest, DumpShowsTheLevelAndRefusesDamage) {
  ASSERT_EQ(Run({"dump", DIY2LVB_SOURCE_DIR "/examples/demo.lvb"}), kExitOk);
  EXPECT_NE(io.out.find("  关卡背景：枫威湖（4）\n"), std::string::npos);
  // Rows appear as stored, 0 and -1 included.
  EXPECT_NE(io.out.find("  第 2 波：摇旗僵尸（行数 0）、路障星仪僵尸（行数 -1）、"), std::string::npos);
  // A wave without zombies keeps its line, so the numbering has no gaps.
  EXPECT_NE(io.out.find("  第 3 波：无\n"), std::string::npos);
  ASSERT_EQ(Run({"dump", DIY2LVB_SOURCE_DIR "/examples/demo.lvb"}, std::nullopt, Language::kEnglish), kExitOk);
  // The language changes the labels; names from the game stay in Chinese.
  EXPECT_NE(io.out.find("  scene: 枫威湖 (4)\n"), std::string::npos);
  EXPECT_NE(io.out.find("  wave 2: 摇旗僵尸 row 0, 路障星仪僵尸 row -1, "), std::string::npos);
  EXPECT_NE(io.out.find("  wave 3: none\n"), std::string::npos);
  ASSERT_EQ(Run({"dump", DIY2LVB_SOURCE_DIR "/examples/demo.lvb", "--json"}), kExitOk);
  EXPECT_NE(io.out.find("\"levelName\": \"迷雾中的花园\""), std::string::npos);
  EXPECT_NE(io.out.find("\"valid\": true"), std::string::npos);
  WriteBytes(folder + "/cut.lvb", "\x01\x02\x03");
  // Three bytes are too few for a level to be read at all, so standard output stays empty, unlike
  // for the damaged levels in the next test.
  EXPECT_EQ(Run({"dump", folder + "/cut.lvb"}), kExitFault);
  EXPECT_NE(io.err.find("cut.lvb: "), std::string::npos);
  EXPECT_TRUE(io.out.empty());
}

// A damaged level is shown as far as it goes, and exit status 1 says it is not good.
TEST_F(LvbtoolTest, ADamagedLevelIsShownAsFarAsItGoesAndExitsOne) {
  const auto demo = ReadBytes(DIY2LVB_SOURCE_DIR "/examples/demo.lvb");
  // The last four bytes are the checksum, so the last block ends just before them.
  std::vector<size_t> boundaries{demo.size() - 4};  // where each block ends, the last first
  std::vector<size_t> sizes;
  const CompiledLevel intact = std::get<CompiledLevel>(ReadCompiledLevel(demo));
  for (const CompiledBlock b : intact.Blocks()) sizes.push_back(b.bytes.size());
  // Walks from the last block to the first. A block takes 8 bytes of header plus its content, so
  // one that ends at 500 with 92 bytes of content starts at 500 - 8 - 92 = 400, which is where the
  // block before it ends. The final entry is the start of the first block.
  for (auto s = sizes.rbegin(); s != sizes.rend(); ++s) boundaries.push_back(boundaries.back() - 8 - *s);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  // The first cut loses only the checksum, and each later one loses one more block, down to none
  // left.
  for (const size_t b : boundaries)
    files.emplace_back("cut at " + std::to_string(b),
                       std::vector<uint8_t>(demo.begin(), demo.begin() + static_cast<std::ptrdiff_t>(b)));
  // Added last on purpose: the checks after the loop rely on bad.lvb still holding this file.
  files.emplace_back("flipped checksum", demo);
  // Changes one bit of the stored checksum and nothing that it covers.
  files.back().second.back() ^= 0x10;

  for (const auto& [name, bytes] : files) {
    WriteBytes(folder + "/bad.lvb", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Run({"dump", folder + "/bad.lvb"}), kExitFault) << name;
    // The level's name comes before the blocks, so it can be read in each of these files.
    EXPECT_NE(io.out.find("关卡名：迷雾中的花园\n"), std::string::npos) << name;
    EXPECT_NE(io.out.find("（不对，按内容应为 0x"), std::string::npos) << name;
    EXPECT_EQ(io.err.rfind(folder + "/bad.lvb: ", 0), 0u) << name;
    EXPECT_NE(io.err.find("损坏"), std::string::npos) << name;
    EXPECT_EQ(Run({"dump", "--json", folder + "/bad.lvb"}), kExitFault) << name;
    std::string problem;
    const auto json = Json::Parse(io.out, &problem);
    ASSERT_TRUE(json) << name << ": " << problem;
    EXPECT_EQ(json->At({"checksum", "valid"})->Bool(), false) << name;
    ASSERT_TRUE(json->Get("damage")) << name;
    // Damage is an object when part of the file is gone, and null when the file reads to its end
    // and only the checksum disagrees. The key itself must be there either way.
    EXPECT_EQ(json->Get("damage")->IsObject(), name != "flipped checksum") << name;
    const auto entries = [&] {
      return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    };
    const auto before = entries();
    EXPECT_EQ(Run({"decompile", folder + "/bad.lvb", "-o", folder + "/bad.ini"}), kExitFault) << name;
    EXPECT_NE(io.err.find("--ignore-checksum"), std::string::npos) << name;
    EXPECT_FALSE(std::filesystem::exists(folder + "/bad.ini")) << name;
    // Compares the number of entries, which catches a leftover file under whatever name it has.
    EXPECT_EQ(entries(), before) << name;  // nor the temporary the text began in
    // Asked to, it always writes a description, one that compiles: a lost block as its defaults.
    ASSERT_EQ(Run({"decompile", "--ignore-checksum", folder + "/bad.lvb", "-o", folder + "/salvaged.ini"}), kExitOk)
        << name << ": " << io.err;
    EXPECT_NE(io.err.find("条还原说明"), std::string::npos) << name;
    EXPECT_EQ(Run({"compile", folder + "/salvaged.ini", "-o", folder + "/again.lvb"}), kExitOk) << name << io.err;
    // Removed so that the next round is judged by a description of its own.
    std::filesystem::remove(folder + "/salvaged.ini");
  }
  // A cut that loses no block still shows the cut; a wrong checksum alone is named as such.
  EXPECT_EQ(Run({"dump", "--json", folder + "/bad.lvb"}), kExitFault);
  EXPECT_NE(io.out.find("\"damage\": null"), std::string::npos);
  EXPECT_NE(io.err.find("校验和不对"), std::string::npos);
  // The second boundary is where the last block starts, so this cut takes away that block together
  // with the checksum.
  WriteBytes(folder + "/cut.lvb", std::string(demo.begin(), demo.begin() + static_cast<std::ptrdiff_t>(boundaries[1])));
  EXPECT_EQ(Run({"dump", "--json", folder + "/cut.lvb"}), kExitFault);
  EXPECT_NE(io.out.find("\"damage\": {\"offset\": "), std::string::npos) << io.out;

  // Asked to, decompile takes what it can read: here all of it, with a note of the damage first.
  ASSERT_EQ(Run({"decompile", "--ignore-checksum", folder + "/bad.lvb", "-o", folder + "/bad.ini"}), kExitOk) << io.err;
  ASSERT_EQ(Run({"decompile", DIY2LVB_SOURCE_DIR "/examples/demo.lvb", "-o", folder + "/good.ini"}), kExitOk) << io.err;
  const auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
  std::string salvaged = text(ReadBytes(folder + "/bad.ini")), good = text(ReadBytes(folder + "/good.ini"));
  // Looks for a comment line: a line break followed directly by a semicolon.
  const size_t note = salvaged.find("\r\n;");
  ASSERT_NE(note, std::string::npos);
  // Erases from that line break up to the next one, which stays and ends the line before.
  // Searching from note + 2 steps over the break just found.
  salvaged.erase(note, salvaged.find("\r\n", note + 2) - note);
  // With the single note gone nothing may differ, since a wrong checksum loses no content.
  EXPECT_EQ(salvaged, good);
}

// A file of many empty blocks dumps to many times its size: the dump goes
// out in pieces, and what waits at any time stays small.
TEST_F(LvbtoolTest, ADumpGoesOutInPieces) {
  LevelDocument doc(u"n", u"d", u"0.16j", u"a");
  // An array cannot have zero elements, so one unused byte gives AddBlock something to point at
  // while the length passed is 0.
  const uint8_t none[1] = {};
  for (int i = 0; i < 100000; ++i) doc.AddBlock(3 + i, 0, none);  // ids past the three it decodes
  const auto bytes = doc.Serialize(0);
  WriteBytes(folder + "/many.lvb", std::string(bytes.begin(), bytes.end()));
  for (const bool json : {false, true}) {
    // Filled by hand because Run would replace io and with it the flushOut set below.
    io = ToolIo{};
    size_t total = 0, largest = 0;
    // Plays the part of the real output: takes what has gathered, notes its size and empties the
    // buffer.
    io.flushOut = [&] {
      largest = std::max(largest, io.out.size());
      total += io.out.size();
      io.out.clear();
    };
    std::vector<std::string> args = {"dump", folder + "/many.lvb"};
    if (json) args.push_back("--json");
    EXPECT_EQ(RunLvbtool(args, io), kExitOk) << io.err;
    // Adds what was still waiting when the command returned.
    total += io.out.size();
    EXPECT_GT(total, 2000000u) << json;
    // The limit is 131072 bytes, so more than 2000000 bytes cannot pass in a handful of flushes.
    EXPECT_LT(largest, size_t{1} << 17) << json;
  }
}

// Names from a file, and the file's own name, are shown with their control characters written out.
TEST_F(LvbtoolTest, MessagesWriteOutControlCharacters) {
#ifdef _WIN32
  const std::string name = folder + "/ab.ini";  // Windows takes no control character in a name
#else
  const std::string name = folder + "/a\x1B[2Kb.ini";
#endif
  // The control characters are part of a key here, so they reach the messages from the file's
  // content as well as from its name.
  WriteBytes(name, Gbk(u"[文件信息]\n关卡名=a\n作者名=b\n\x1B]0;t\x07=1\n"));
  EXPECT_EQ(Run({"compile", name}), kExitFault);
#ifndef _WIN32
  EXPECT_EQ(io.err.rfind(folder + "/a\\x1B[2Kb.ini:", 0), 0u) << io.err;
#endif
  EXPECT_EQ(Run({"lint", name}), kExitFault);
  // Escaped, the character appears as a backslash, an x and two hexadecimal digits.
  EXPECT_NE(io.out.find("\\x1B]0;t\\x07"), std::string::npos) << io.out;
  // Both texts are from the lint run. The line break is the one control character allowed. The
  // cast matters because bytes of UTF-8 text are negative where char is signed and would count as
  // below 0x20.
  for (const std::string& text : {io.out, io.err})
    EXPECT_EQ(std::count_if(text.begin(), text.end(),
                            [](char c) { return c != '\n' && static_cast<unsigned char>(c) < 0x20; }),
              0)
        << text;
}

TEST_F(LvbtoolTest, DecompileThenCompileGivesTheSameLevel) {
  // Goes from compiled level to description and back, so anything the description failed to carry
  // would show as a difference in the bytes.
  ASSERT_EQ(Run({"decompile", DIY2LVB_SOURCE_DIR "/examples/large.lvb", "-o", folder + "/large.ini"}), kExitOk)
      << io.err;
  ASSERT_EQ(Run({"compile", folder + "/large.ini", "-o", folder + "/large.lvb"}), kExitOk) << io.err;
  const auto again = ReadBytes(folder + "/large.lvb"), golden = ReadBytes(DIY2LVB_SOURCE_DIR "/examples/large.lvb");
  ASSERT_EQ(again.size(), golden.size());
  // The recompiled file is stamped by the fixture's clock, hence the bytes left out at both ends.
  EXPECT_TRUE(std::equal(again.begin() + 4, again.end() - 4, golden.begin() + 4));
}

// A long text goes out a piece at a time as the level is read, to a file as
// to standard output: the bytes of the level read whole.
TEST_F(LvbtoolTest, ALongDecompiledTextGoesOutInPieces) {
  std::string d =
      Gbk(u"[文件信息]\n关卡名=长\n作者名=a\n关卡简介=b\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n[波数信息]"
          u"\n关卡总波数=600\n");
  // Converted once here, as the loops below use each of these 60000 times.
  const std::string wave = Gbk(u"第"), zombie = Gbk(u"波僵尸"), type = Gbk(u"类型=普通僵尸\n"), row = Gbk(u"行数=");
  for (int w = 1; w <= 600; ++w)
    for (int z = 1; z <= 100; ++z) {
      // For wave 2 and zombie 7 this gives 第2波僵尸7, which starts two lines: one for the type and
      // one for the row, 7 % 5 = 2.
      const std::string key = wave + std::to_string(w) + zombie + std::to_string(z);
      d += key + type + key + row + std::to_string(z % 5) + "\n";
    }
  WriteBytes(folder + "/long.ini", d);
  ASSERT_EQ(Run({"compile", folder + "/long.ini", "-o", folder + "/long.lvb"}), kExitOk) << io.err;
  // The reference: the level read whole and written in one go, without the command.
  const auto whole = WriteDescription(std::get<CompiledLevel>(ReadCompiledLevel(ReadBytes(folder + "/long.lvb"))));
  const std::string expected = std::get<WrittenDescription>(whole).bytes;
  // The text must be well above the limit on waiting output checked at the end (2 MiB against 1.5
  // MiB), or a command that held it back whole could still pass.
  ASSERT_GT(expected.size(), size_t{2} << 20);
  ASSERT_EQ(Run({"decompile", folder + "/long.lvb", "-o", folder + "/back.ini"}), kExitOk) << io.err;
  const auto back = ReadBytes(folder + "/back.ini");
  EXPECT_EQ(std::string(back.begin(), back.end()), expected);
  io = ToolIo{};
  std::string out;
  size_t largest = 0;
  // Run is not used from here on, since it would replace io and lose this function. The pieces are
  // joined in order, so lost or repeated text shows in the comparison.
  io.flushOut = [&] {
    largest = std::max(largest, io.out.size());
    out += io.out;
    io.out.clear();
  };
  EXPECT_EQ(RunLvbtool({"decompile", folder + "/long.lvb", "-o", "-"}, io), kExitOk) << io.err;
  // What is left after the last flush counts as a piece too.
  largest = std::max(largest, io.out.size());
  out += io.out;
  EXPECT_EQ(out, expected);
  // 3 << 19 is 1572864 bytes, less than the whole text, so at least one flush must have happened
  // along the way.
  EXPECT_LT(largest, size_t{3} << 19);
}

TEST_F(LvbtoolTest, LintExitsWithOneWhenItFindsSomething) {
  EXPECT_EQ(Run({"lint", folder + "/demo.ini"}), kExitFault);  // the demo's gap before zombie 5 of wave 4
  EXPECT_NE(io.out.find("demo.ini:38: "), std::string::npos);
  EXPECT_TRUE(io.out.ends_with("\n1 处发现\n"));
  // The smallest description these tests use without a finding: one wave with one zombie and no
  // row given.
  WriteBytes(folder + "/clean.ini",
             Gbk(u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n"
                 u"[波数信息]\n关卡总波数=1\n第1波僵尸1类型=普通僵尸\n"));
  EXPECT_EQ(Run({"lint", folder + "/clean.ini"}), kExitOk);
  // The count is printed even when it is zero, and nothing else is.
  EXPECT_EQ(io.out, "0 处发现\n");
  EXPECT_TRUE(io.err.empty());
}

}  // namespace
