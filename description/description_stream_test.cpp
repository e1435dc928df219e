#include "description/description_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "description/keys.h"
#include "description/name_tables.h"
#include "fuzz/streamed_compile_oracle.h"
#include "test_support.h"
#include "text/cp936.h"

namespace {

// Descriptions of every shape the wave rule has an answer for: zombies in
// order and not, repeated keys, gaps, empty and unknown types, rows before
// their types, keys that only look like wave keys, a second wave section,
// quotes, blanks, NULs, every kind of line end.
class DescriptionMaker {
 public:
  explicit DescriptionMaker(uint32_t seed) : random(seed) {}

  std::u16string Make() {
    std::vector<std::u16string> lines;
    if (Chance(90)) {
      lines.push_back(u"[文件信息]");
      lines.push_back(u"关卡名=第" + Number(1, 9) + u"关");
      if (Chance(95)) lines.push_back(u"作者名=作者");
      if (Chance(95)) lines.push_back(u"关卡简介=简介<br/>第二行");
    }
    if (Chance(90)) {
      lines.push_back(u"[基础信息]");
      lines.push_back(u"关卡背景=" + Pick(SceneNames));
      lines.push_back(u"关卡难度=" + Pick(DifficultyNames));
      if (Chance(30)) lines.push_back(u"开始阳光=" + Number(0, 9000));
    }
    if (Chance(20)) lines.push_back(u"[备注]\n第1波僵尸1类型=不是僵尸");
    const int waveSections = Chance(15) ? 2 : 1;
    for (int s = 0; s < waveSections; ++s) {
      lines.push_back(Chance(90) ? u"[波数信息]" : u"  [波数信息]  ; again");
      if (Chance(90)) lines.push_back(u"关卡总波数=" + Number(0, 8));
      WaveLines(lines);
    }
    if (Chance(60)) lines.push_back(u"[卡片信息]\n卡槽数量=" + Number(1, 8));
    std::u16string text;
    for (const std::u16string& line : lines) {
      text += line;
      const int end = Number(0, 9)[0] - u'0';
      text += end < 6 ? u"\r\n" : end < 9 ? u"\n" : u"\r";
    }
    if (Chance(30)) text.resize(text.size() - (text.back() == u'\n' ? 1 : 0));  // no line end at the end
    return text;
  }

  static std::u16string Decimal(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }

 private:
  void WaveLines(std::vector<std::u16string>& lines) {
    const int waves = Number(0, 7)[0] - u'0';
    std::vector<std::u16string> wave;
    for (int w = 1; w <= waves; ++w) {
      const int zombies = Number(0, 6)[0] - u'0';
      for (int z = 1; z <= zombies; ++z) {
        const std::u16string key = u"第" + Decimal(w) + u"波僵尸" + Decimal(z);
        std::u16string type = Chance(4) ? u"" : Chance(5) ? u"巨人僵尸" : Pick(ZombieNames);
        if (Chance(5)) type = u"\"" + type + u"\"";
        if (Chance(3)) type = u" \t" + type + u" ";
        if (Chance(2)) type += std::u16string(1, u'\0') + u"尾巴";
        if (Chance(1)) type = std::u16string(20479 + Number(0, 3)[0] - u'0', u'长');
        const std::u16string row = u"行数=" + (Chance(10) ? u"-1" : Chance(5) ? u"0x1F" : Number(0, 5));
        const bool rowFirst = Chance(5);
        if (rowFirst) wave.push_back(key + row);
        if (!Chance(5)) wave.push_back(key + u"类型=" + type);
        if (!rowFirst && Chance(80)) wave.push_back(key + row);
        if (Chance(5)) wave.push_back(key + u"类型=" + Pick(ZombieNames));  // repeated: the first wins
        if (Chance(5)) wave.push_back(key + u"行数=" + Number(0, 5));
        if (Chance(3)) wave.push_back(u"第0" + Decimal(w) + u"波僵尸" + Decimal(z) + u"类型=" + Pick(ZombieNames));
        if (Chance(3)) wave.push_back(u" " + key + u"类型 = " + Pick(ZombieNames));
        if (Chance(2)) wave.push_back(key + u"类型");  // no '=': an empty value
      }
    }
    // Mostly in order; now and then a stretch out of it.
    if (Chance(25) && wave.size() > 2) {
      const size_t from = Index(wave.size()), to = from + Index(wave.size() - from);
      std::shuffle(wave.begin() + static_cast<ptrdiff_t>(from), wave.begin() + static_cast<ptrdiff_t>(to), random);
    }
    if (Chance(10)) std::shuffle(wave.begin(), wave.end(), random);
    lines.insert(lines.end(), wave.begin(), wave.end());
  }

  bool Chance(int percent) { return static_cast<int>(random() % 100) < percent; }
  size_t Index(size_t n) { return n == 0 ? 0 : random() % n; }
  std::u16string Number(int least, int most) {
    return Decimal(least + static_cast<int>(random() % static_cast<uint32_t>(most - least + 1)));
  }
  std::u16string Pick(const NameTable& table) { return AnsiToWide(table.Rows()[Index(table.Rows().size())].name); }

  std::mt19937 random;
};

// GBK with lead bytes strewn in: some end up alone, before a line end, an
// '=', a digit, a quote, or the end of the file.
std::string WithStrayLeadBytes(std::string gbk, uint32_t seed) {
  std::mt19937 random(seed);
  for (int i = 0; i < 12 && !gbk.empty(); ++i)
    gbk.insert(gbk.begin() + static_cast<ptrdiff_t>(random() % (gbk.size() + 1)),
               static_cast<char>(0x81 + random() % 0x7E));
  return gbk;
}

// The encodings a description comes in, as an editor saves it.
std::vector<std::pair<std::string, std::string>> Encoded(std::u16string_view text, uint32_t seed) {
  return {{"GBK", Gbk(text)},
          {"GBK with stray lead bytes", WithStrayLeadBytes(Gbk(text), seed)},
          {"UTF-8", Utf8(text)},
          {"UTF-8 with a mark", "\xEF\xBB\xBF" + Utf8(text)},
          {"UTF-16LE", Utf16(text, true)},
          {"UTF-16BE", Utf16(text, false)}};
}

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
