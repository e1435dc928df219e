#include "description/description_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "description/keys.h"
#include "description/name_tables.h"
#include "fuzz/streamed_compile_oracle.h"
#include "random_description.h"
#include "test_support.h"
#include "text/cp936.h"

namespace {

std::string Describe(const CompileOutcome& o) {
  if (o.file.empty()) return "failure at " + ToHex(o.key) + " line " + (o.line ? std::to_string(*o.line) : "none");
  return std::to_string(o.file.size()) + " bytes " + ToHex(o.file).substr(0, 400);
}

TEST(DescriptionStreamTest, CompilesWhatTheWholeFileCompilesAtEveryChunkSize) {
  int compiled = 0, outOfOrder = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const std::u16string text = DescriptionMaker(seed).Make();
    for (const auto& [encoding, bytes] : Encoded(text, seed)) {
      const CompileOutcome whole = WholeFileCompile(bytes);
      compiled += whole.file.empty() ? 0 : 1;
      // The smallest chunks cost the most: a part of the cases is enough for them.
      for (const size_t chunk :
           {size_t{1}, size_t{2}, size_t{7}, size_t{3}, size_t{64}, DescriptionStream::kChunkBytes}) {
        if (chunk < 3 && seed % 8 != 0) continue;
        const CompileOutcome streamed = StreamedCompile(bytes, chunk);
        if (!(streamed == whole))
          FAIL() << "seed " << seed << ", " << encoding << ", chunks of " << chunk << ": " << Describe(streamed)
                 << "\n  the whole file: " << Describe(whole);
      }
      DescriptionStream streamed;
      StreamDescriptionBytes(bytes, streamed);
      outOfOrder += streamed.Waves().KeptAside() ? 1 : 0;
    }
  }
  // The cases reach both the list as it comes and the table.
  EXPECT_GT(compiled, 300);
  EXPECT_GT(outOfOrder, 150);
}

// GBK as only GBK can be: bytes of no character, lone lead bytes at line
// ends and at the end, a file that is UTF-8 at first and GBK later on.
TEST(DescriptionStreamTest, ReadsGbkTheWayTheWholeFileIsRead) {
  const std::string head = Gbk(u"[文件信息]\r\n关卡名=名\r\n作者名=作\r\n关卡简介=简\r\n[基础信息]\r\n关卡背景=") +
                           std::string(SceneNames.Rows()[0].name) + Gbk(u"\r\n关卡难度=") +
                           std::string(DifficultyNames.Rows()[0].name) + "\r\n";
  const std::string waves =
      Gbk(u"[波数信息]\r\n关卡总波数=2\r\n第1波僵尸1类型=") + std::string(ZombieNames.Rows()[0].name);
  const std::vector<std::string> cases = {
      head + waves + "\xB5\r\n" + Gbk(u"第1波僵尸1行数=3"),                // a lone lead byte before a line end
      head + waves + "\r\n" + Gbk(u"第2波僵尸1类型=") + "\xC6",            // and at the very end
      Utf8(u"[注]\n说明=这是UTF-8\n") + head + waves,                      // UTF-8 first, GBK after
      std::string(200, 'x') + "\n" + Utf8(u"[注]") + "\n" + head + waves,  // ASCII, then UTF-8, then GBK
      head + waves + "\r",                                                 // a CR last
      "",                                                                  // nothing at all
      "\xEF\xBB",                                                          // two bytes of a mark
      "\xFF\xFE" + std::string("\x5B\x00", 2) + "\x41",                    // UTF-16 with a byte over
  };
  for (size_t i = 0; i < cases.size(); ++i)
    for (const size_t chunk : {size_t{1}, size_t{2}, size_t{5}, DescriptionStream::kChunkBytes})
      EXPECT_TRUE(StreamedCompile(cases[i], chunk) == WholeFileCompile(cases[i]))
          << "case " << i << ", chunks of " << chunk;
}

// From a file, a read that finds the file is not UTF-8 after all reads it
// again from its start as GBK, through the same buffer.
TEST(DescriptionStreamTest, AFileThatTurnsOutGbkIsReadAgainFromItsStart) {
  const std::string head = Gbk(u"[文件信息]\r\n关卡名=名\r\n作者名=作\r\n关卡简介=简\r\n[基础信息]\r\n关卡背景=") +
                           std::string(SceneNames.Rows()[0].name) + Gbk(u"\r\n关卡难度=") +
                           std::string(DifficultyNames.Rows()[0].name) + "\r\n";
  const std::string bytes = Utf8(u"[注]\n说明=这一行是 UTF-8\n") + std::string(5000, '\n') + head +
                            Gbk(u"[波数信息]\r\n关卡总波数=1\r\n第1波僵尸1类型=") +
                            std::string(ZombieNames.Rows()[0].name);
  const std::string path = MakeTempFolder() + "/late-gbk.ini";
  WriteBytes(path, bytes);
  for (const size_t chunk : {size_t{7}, size_t{4096}, DescriptionStream::kChunkBytes}) {
    DescriptionStream stream(chunk);
    ASSERT_EQ(StreamDescriptionFile(path, stream), std::nullopt);
    EXPECT_EQ(stream.Kept().GetEncoding(), DescriptionFile::Encoding::kGbk);
    DescribedLevel level;
    const auto failure = ReadDescriptionStream(stream, level);
    const CompileOutcome streamed = OutcomeOf(failure ? std::optional<StepFailure>(failure->failure) : std::nullopt,
                                              failure ? failure->line : std::nullopt, level);
    EXPECT_TRUE(streamed == WholeFileCompile(bytes)) << "chunks of " << chunk << ": " << Describe(streamed);
    EXPECT_FALSE(streamed.file.empty());
  }
}

// The orders that take the list off its fast course, each where it matters.
TEST(DescriptionStreamTest, WavesOutOfOrderCompileByTheSameRule) {
  const std::u16string head = u"[文件信息]\n关卡名=名\n作者名=作\n关卡简介=简\n[基础信息]\n关卡背景=" +
                              AnsiToWide(SceneNames.Rows()[0].name) + u"\n关卡难度=" +
                              AnsiToWide(DifficultyNames.Rows()[0].name) + u"\n[波数信息]\n关卡总波数=3\n";
  const std::vector<std::u16string> waves = {
      // An empty type ends wave 1 before the table takes over; a name given
      // it later is a repeated key.
      u"第1波僵尸1类型=普通僵尸\n第1波僵尸2类型=\n第2波僵尸2类型=普通僵尸\n第1波僵尸2类型=路障僵尸\n",
      // Past an empty type nothing of its wave is read, a name for it included.
      u"第1波僵尸1类型=普通僵尸\n第1波僵尸2类型=\n第1波僵尸2类型=路障僵尸\n第1波僵尸3类型=铁桶僵尸\n",
      // A row given twice, before and after the table takes over.
      u"第1波僵尸1类型=普通僵尸\n第1波僵尸1行数=1\n第1波僵尸1行数=2\n第1波僵尸3类型=普通僵尸\n第1波僵尸1行数=3\n",
      // A zombie kept aside came before the list's own of its key, and wins:
      // over a name, over an empty type (the wave goes on past it), and over a
      // name that is none (the walk goes on to the next one, and stops there).
      u"第1波僵尸2类型=铁桶僵尸\n第1波僵尸1类型=普通僵尸\n第1波僵尸2类型=路障僵尸\n第1波僵尸3类型=普通僵尸\n",
      u"第1波僵尸2类型=铁桶僵尸\n第1波僵尸1类型=普通僵尸\n第1波僵尸2类型=\n第1波僵尸3类型=路障僵尸\n第1波僵尸3行数=2\n",
      u"第1波僵尸2类型=铁桶僵尸\n第1波僵尸1类型=普通僵尸\n第1波僵尸2类型=无名\n第1波僵尸3类型=也无名\n",
      // Numbers far past the others of their wave (no table of two billion
      // zombies): one the wave reaches in the end, given twice, and one it
      // never does.
      u"第1波僵尸2147483647类型=普通僵尸\n第1波僵尸90类型=路障僵尸\n第1波僵尸90行数=3\n第2波僵尸1类型=普通僵尸\n"
      u"第1波僵尸90类型=普通僵尸\n第1波僵尸90行数=4\n" +
          [] {
            std::u16string zombies;
            for (int z = 1; z < 90; ++z) zombies += u"第1波僵尸" + DescriptionMaker::Decimal(z) + u"类型=普通僵尸\n";
            return zombies;
          }(),
      // A zombie and a row of the wave before the one being built.
      u"第1波僵尸1类型=普通僵尸\n第2波僵尸1类型=普通僵尸\n第1波僵尸2类型=路障僵尸\n第1波僵尸1行数=3\n",
      // Rows before their types; a later wave first.
      u"第1波僵尸1行数=4\n第1波僵尸1类型=铁桶僵尸\n第2波僵尸1类型=普通僵尸\n第1波僵尸2类型=路障僵尸\n",
      // An unknown name in wave 3, then wave 2 filled in: the walk meets wave 2 first.
      u"第1波僵尸1类型=普通僵尸\n第3波僵尸1类型=巨人\n第2波僵尸1类型=不存在\n",
      u"第3波僵尸1类型=巨人\n第1波僵尸1类型=普通僵尸\n第4波僵尸1类型=不存在\n",
  };
  for (size_t i = 0; i < waves.size(); ++i) {
    const std::string bytes = Gbk(head + waves[i]);
    const CompileOutcome whole = WholeFileCompile(bytes);
    for (const size_t chunk : {size_t{1}, size_t{16}, DescriptionStream::kChunkBytes})
      EXPECT_TRUE(StreamedCompile(bytes, chunk) == whole)
          << "case " << i << ", chunks of " << chunk << ": " << Describe(StreamedCompile(bytes, chunk)) << "\n  "
          << Describe(whole);
  }
}

// What is kept does not grow with lines no reader finds, repeats included.
TEST(DescriptionStreamTest, KeepsOnlyTheLinesAReaderFinds) {
  std::u16string text = u"[文件信息]\n";
  for (int i = 0; i < 2000; ++i) text += u"关卡名=名\n备注=" + std::u16string(50, u'字') + u"\n";
  text += u"[波数信息]\n关卡总波数=1\n[波数信息]\n关卡总波数=2\n[备注]\n关卡名=别的\n";
  DescriptionStream streamed(4096);
  StreamDescriptionBytes(Gbk(text), streamed);
  EXPECT_EQ(streamed.Kept().EntryCount(), 2u);
  EXPECT_EQ(streamed.Kept().LineOf(keys::kWaveInformation, keys::kWaveCount), 4003u);
  EXPECT_EQ(streamed.Kept().ReadProfileInt(keys::kWaveInformation, keys::kWaveCount, 0), 1);
}

// A line longer than the buffer grows it, and is read as one line.
TEST(DescriptionStreamTest, ALineLongerThanAChunkIsOneLine) {
  const std::string text = Gbk(u"[文件信息]\n关卡名=") + std::string(100000, 'a') + Gbk(u"\n作者名=作\n");
  const CompileOutcome streamed = StreamedCompile(text, 1000);
  EXPECT_TRUE(streamed == WholeFileCompile(text));
  EXPECT_EQ(streamed.line, 1u);  // 关卡简介 is missing: the line of its section's header
}

}  // namespace
