#include "app/conversion_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/dialogue_texts.h"
#include "compiled/level_checksum.h"
#include "test_support.h"

namespace {

constexpr int64_t kTime = 0x65B5A2C0;

const std::u16string kLevel =
    u"[文件信息]\r\n关卡名=L\r\n作者名=A\r\n关卡简介=D\r\n"
    u"[基础信息]\r\n关卡背景=枫威湖\r\n关卡难度=Hard\r\n"
    u"[波数信息]\r\n关卡总波数=1\r\n第1波僵尸1类型=普通僵尸\r\n第1波僵尸1行数=2\r\n";

class ConversionRunTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTempFolder();
    WriteBytes(folder + "/level.ini", Gbk(kLevel));
  }
  // Runs the dialogue with `input` typed; returns what it printed.
  std::string Run(const std::string& input) {
    ScriptedConsole console(input);
    EXPECT_EQ(RunConversion(console, [] { return kTime; }), 0);
    keyWaits = console.keyWaits;
    return console.output;
  }
  std::string folder;
  int keyWaits = 0;
};

TEST_F(ConversionRunTest, SuccessShowsBothPromptsAndWritesTheFile) {
  const std::string out = Run(folder + "/level.ini\r\n" + folder + "/out.lvb\n");
  EXPECT_EQ(out, std::string(dialogue::kDescriptionPrompt) + std::string(dialogue::kOutputPrompt));
  EXPECT_EQ(keyWaits, 0);
  const auto file = ReadBytes(folder + "/out.lvb");
  // 276 + 1 + 1 + 1 bytes of texts + 12 per wave entry (one zombie, end of wave, end of list).
  ASSERT_EQ(file.size(), 276u + 3 + 12 * 3);
  EXPECT_EQ(ToHex(file.data(), 4), "C0 A2 B5 65");
  const uint32_t checksum = LevelChecksum(kTime, file.data(), static_cast<int64_t>(file.size() - 4));
  EXPECT_EQ(ToHex(file.data() + file.size() - 4, 4),
            ToHex(std::vector<uint8_t>{static_cast<uint8_t>(checksum), static_cast<uint8_t>(checksum >> 8),
                                       static_cast<uint8_t>(checksum >> 16), static_cast<uint8_t>(checksum >> 24)}));
  // Block 0, then block 1 with zombie 0 in row 2.
  EXPECT_EQ(ToHex(file.data() + 43, 12), "00 00 00 00 38 00 00 00 04 00 00 00");
  EXPECT_EQ(ToHex(file.data() + 107, 20), "01 00 00 00 24 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00");
}

TEST_F(ConversionRunTest, AFailurePrintsItsMessageWaitsAndWritesNothing) {
  WriteBytes(folder + "/bad.ini", Gbk(kLevel + u"第1波僵尸2类型=无名僵尸\r\n"));
  const std::string out = Run(folder + "/bad.ini\n" + folder + "/out.lvb\n");
  EXPECT_EQ(out, std::string(dialogue::kDescriptionPrompt) + Gbk(u"未定义的僵尸\n") +
                     std::string(dialogue::kPressAnyKey) + "\n");
  EXPECT_EQ(keyWaits, 1);
  EXPECT_FALSE(std::filesystem::exists(folder + "/out.lvb"));
}

TEST_F(ConversionRunTest, AMissingDescriptionEndsWithTheLevelNameMessage) {
  std::vector<std::string> lines = {"\n", folder + "/none.ini\n", ""};
#ifndef _WIN32
  lines.push_back(folder + "/level.ini \n");  // Windows drops a trailing blank from a file name
#endif
  for (const std::string& line : lines) {
    const std::string out = Run(line + folder + "/out.lvb\n");
    EXPECT_EQ(out.substr(dialogue::kDescriptionPrompt.size(), 15), Gbk(u"必须定义关卡名\n")) << line;
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "/out.lvb"));
}

TEST_F(ConversionRunTest, TheOutputPathIsOneWordAfterBlankLines) {
  Run(folder + "/level.ini\n\n  \n\t" + folder + "/first.lvb " + folder + "/second.lvb\n");
  EXPECT_TRUE(std::filesystem::exists(folder + "/first.lvb"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/second.lvb"));
}

// An old level is replaced; a description at the saving path never is.
TEST_F(ConversionRunTest, ADescriptionAtTheSavingPathIsKept) {
  WriteBytes(folder + "/other.lvb", Utf8(u"\uFEFF; 第二关\r\n[卡片信息]\r\n卡槽数量=6\r\n"));
  WriteBytes(folder + "/old.lvb", "an old level");
  const auto before = ReadBytes(folder + "/other.lvb");
  EXPECT_EQ(Run(folder + "/level.ini\n" + folder + "/other.lvb\n"),
            std::string(dialogue::kDescriptionPrompt) + std::string(dialogue::kOutputPrompt) +
                std::string(dialogue::kOutputIsADescription) + std::string(dialogue::kPressAnyKey) + "\n");
  EXPECT_EQ(keyWaits, 1);
  EXPECT_EQ(ReadBytes(folder + "/other.lvb"), before);
  EXPECT_EQ(Run(folder + "/level.ini\n" + folder + "/old.lvb\n"),
            std::string(dialogue::kDescriptionPrompt) + std::string(dialogue::kOutputPrompt));
  EXPECT_NE(ReadBytes(folder + "/old.lvb"), std::vector<uint8_t>({'a', 'n'}));
}

TEST_F(ConversionRunTest, AnOutputPathThatCannotBeWrittenIsNamedWithItsReason) {
  const std::string out = Run(folder + "/level.ini\n" + folder + "/nodir/out.lvb\n");
  EXPECT_EQ(out, std::string(dialogue::kDescriptionPrompt) + std::string(dialogue::kOutputPrompt) + Gbk(u"无法写入“") +
                     folder + "/nodir/out.lvb" + Gbk(u"”：文件夹不存在\n") + std::string(dialogue::kPressAnyKey) +
                     "\n");
  EXPECT_EQ(keyWaits, 1);
}

TEST_F(ConversionRunTest, AQuotedOutputPathIsOnePathWithItsSpaces) {
  std::filesystem::create_directory(folder + "/my levels");
  for (const char* end : {"\"\r\n", "\"\n", "\"", "\r\n"}) {  // the closing quote, or the line's end
    std::filesystem::remove(folder + "/my levels/out.lvb");
    const std::string out = Run(folder + "/level.ini\r\n \"" + folder + "/my levels/out.lvb" + end);
    EXPECT_EQ(out, std::string(dialogue::kDescriptionPrompt) + std::string(dialogue::kOutputPrompt));
    EXPECT_TRUE(std::filesystem::exists(folder + "/my levels/out.lvb")) << end;
  }
}

TEST_F(ConversionRunTest, APathCutAtABlankFailsWithAHintToQuoteIt) {
  const std::string failed = std::string(dialogue::kDescriptionPrompt) + std::string(dialogue::kOutputPrompt) +
                             Gbk(u"无法写入“") + folder + "/nodir/my" + Gbk(u"”：文件夹不存在\n");
  EXPECT_EQ(Run(folder + "/level.ini\n" + folder + "/nodir/my levels/out.lvb\r\n"),
            failed + std::string(dialogue::kQuoteAPathWithSpaces) + std::string(dialogue::kPressAnyKey) + "\n");
  // Nothing after the blank but the line's end: no hint.
  EXPECT_EQ(Run(folder + "/level.ini\n" + folder + "/nodir/my \t\r\n"),
            failed + std::string(dialogue::kPressAnyKey) + "\n");
}

TEST_F(ConversionRunTest, EndOfInputBeforeTheOutputWordIsAnEmptyPath) {
  const std::string out = Run(folder + "/level.ini");
  EXPECT_NE(out.find(Gbk(u"无法写入“”：路径为空\n")), std::string::npos);
}

TEST(ConsoleReadTest, LineKeepsEverythingButTheLineEnd) {
  ScriptedConsole c(" \"a b\" \r\nx\r\ry\n\rlast");
  EXPECT_EQ(ReadLine(c), " \"a b\" ");
  EXPECT_EQ(ReadLine(c), "x\r\ry");
  EXPECT_EQ(ReadLine(c), "\rlast");
  EXPECT_EQ(ReadLine(c), "");
}

// An answer no system takes as a path is cut, and what follows stays unread:
// an endless line (/dev/zero) ends instead of filling the memory.
TEST(ConsoleReadTest, AnAnswerLongerThanAnyPathIsCut) {
  const std::string endless(200000, 'a');
  ScriptedConsole line(endless + "\n");
  EXPECT_EQ(ReadLine(line).size(), size_t{1} << 16);
  EXPECT_EQ(line.next, size_t{1} << 16);
  ScriptedConsole word(endless);
  EXPECT_EQ(ReadWord(word).size(), size_t{1} << 16);
  ScriptedConsole quoted("\"" + endless);
  EXPECT_EQ(ReadWord(quoted).size(), size_t{1} << 16);
}

TEST(ConsoleReadTest, WordSkipsWhiteSpaceAndLeavesTheRest) {
  ScriptedConsole c("\r\n \t\v\fone two\n");
  EXPECT_EQ(ReadWord(c), "one");
  EXPECT_EQ(ReadWord(c), "two");
  EXPECT_EQ(ReadWord(c), "");
}

TEST(ConsoleReadTest, AQuotedWordRunsToTheClosingQuoteOrTheLineEnd) {
  ScriptedConsole c("\"a b\"c d\n\"\" \"e f\r\n\"g\\\"h\" i\"j");
  int end = 0;
  EXPECT_EQ(ReadWord(c, &end), "a b");
  EXPECT_EQ(end, '"');
  EXPECT_EQ(ReadWord(c), "c");  // what follows the closing quote is the next word
  EXPECT_EQ(ReadWord(c), "d");
  EXPECT_EQ(ReadWord(c), "");
  EXPECT_EQ(ReadWord(c, &end), "e f");
  EXPECT_EQ(end, '\n');
  EXPECT_EQ(ReadWord(c), "g\\");  // no escapes: a Windows path ends in a backslash
  EXPECT_EQ(ReadWord(c), "h\"");
  EXPECT_EQ(ReadWord(c, &end), "i\"j");  // a quote inside a word is part of it
  EXPECT_EQ(end, -1);
}

// The Chinese input method's quotes, in GBK or in UTF-8, hold a path as the ASCII ones do.
TEST(ConsoleReadTest, ChineseQuotesHoldAPathWithBlanks) {
  ScriptedConsole c(Gbk(u"“D:\\我的 关卡\\第 1 关.lvb”rest ‘a b’\n") + Utf8(u"“x y” ‘z w\r\n"));
  int end = 0;
  EXPECT_EQ(ReadWord(c, &end), Gbk(u"D:\\我的 关卡\\第 1 关.lvb"));
  EXPECT_EQ(end, '"');
  EXPECT_EQ(ReadWord(c), "rest");
  EXPECT_EQ(ReadWord(c), "a b");
  EXPECT_EQ(ReadWord(c), "x y");
  EXPECT_EQ(ReadWord(c, &end), "z w");  // unclosed: to the line's end
  EXPECT_EQ(end, '\n');
  // A GBK character whose second byte is that of the quotes does not close them.
  ScriptedConsole gbk(Gbk(u"“啊北 京”"));
  EXPECT_EQ(ReadWord(gbk), Gbk(u"啊北 京"));
}

TEST_F(ConversionRunTest, ChineseQuotesAtBothPromptsNameTheFiles) {
  std::filesystem::create_directory(folder + "/my levels");
  WriteBytes(folder + "/my levels/level.ini", Gbk(kLevel));
  const std::string out = Run(Gbk(u"“") + folder + "/my levels/level.ini" + Gbk(u"”") + "\n" + Gbk(u"‘") + folder +
                              "/my levels/out.lvb" + Gbk(u"’") + "\n");
  EXPECT_EQ(out, std::string(dialogue::kDescriptionPrompt) + std::string(dialogue::kOutputPrompt));
  EXPECT_TRUE(std::filesystem::exists(folder + "/my levels/out.lvb"));
}

// A file dropped onto the program is the first answer; --version says the version.
TEST_F(ConversionRunTest, TheArgumentsGiveTheFirstAnswerOrTheVersion) {
  ScriptedConsole dropped(folder + "/out.lvb\n");
  EXPECT_EQ(RunDiy2lvb(dropped, {folder + "/level.ini"}, [] { return kTime; }), 0);
  EXPECT_EQ(dropped.output,
            std::string(dialogue::kDescriptionPrompt) + folder + "/level.ini\n" + std::string(dialogue::kOutputPrompt));
  EXPECT_EQ(ReadBytes(folder + "/out.lvb").size(), 276u + 3 + 12 * 3);
  // A faulty one fails as typed would, with the wait.
  ScriptedConsole missing("x\n");
  EXPECT_EQ(RunDiy2lvb(missing, {folder + "/missing.ini"}), 0);
  EXPECT_EQ(missing.output, std::string(dialogue::kDescriptionPrompt) + folder + "/missing.ini\n" +
                                Gbk(u"必须定义关卡名\n") + std::string(dialogue::kPressAnyKey) + "\n");
  EXPECT_EQ(missing.keyWaits, 1);
  // A name's control bytes are shown, not sent to the terminal.
  ScriptedConsole control("x\n");
  EXPECT_EQ(RunDiy2lvb(control, {folder + "/a\x01\x1B[31mb.ini"}), 0);
  EXPECT_EQ(control.output.rfind(std::string(dialogue::kDescriptionPrompt) + folder + "/a\\x01\\x1B[31mb.ini\n", 0),
            0u);
  ScriptedConsole version("");
  EXPECT_EQ(RunDiy2lvb(version, {"--version"}), 0);
  EXPECT_EQ(version.output.rfind("diy2lvb ", 0), 0u);
  EXPECT_EQ(version.keyWaits, 0);
  ScriptedConsole help("");
  EXPECT_EQ(RunDiy2lvb(help, {"--help"}), 0);
  EXPECT_EQ(help.output, std::string(dialogue::kUsage));
}

}  // namespace
