#include "report/lint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "description/description_stream.h"
#include "description/read_description.h"
#include "random_description.h"
#include "report/nearest_names.h"
#include "test_support.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

// The three texts and a scene; lines 1 to 7.
const std::u16string kTexts =
    u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n";
// One wave of one zombie; lines 8 to 11 after kTexts.
const std::u16string kOneWave = u"[波数信息]\n关卡总波数=1\n第1波僵尸1类型=普通僵尸\n第1波僵尸1行数=2\n";
const std::u16string kValid = kTexts + kOneWave;

// Lint of `bytes` streamed in reads of `chunk` bytes, as lint streams a file;
// nothing when lint would read the whole file for it.
std::optional<std::vector<LintFinding>> Streamed(std::string_view bytes, size_t chunk, size_t keep, size_t& dropped) {
  DescriptionStream streamed(chunk, DescriptionStream::Keeping::kEveryLine);
  StreamDescriptionBytes(bytes, streamed);
  return LintStream(streamed, keep, dropped);
}

struct LintCase {
  const char* name;  // of its golden file, report/testdata/lint/<name>.txt
  std::string file;  // GBK
};

void PrintTo(const LintCase& c, std::ostream* os) { *os << c.name; }

LintCase Case(const char* name, std::u16string_view text) { return {name, Gbk(text)}; }

const char* TargetName(LintTarget target) {
  switch (target) {
    case LintTarget::kFile:
      return "file";
    case LintTarget::kLine:
      return "line";
    case LintTarget::kSectionName:
      return "section";
    case LintTarget::kKey:
      return "key";
    case LintTarget::kValue:
      return "value";
    case LintTarget::kValueItem:
      return "item";
  }
  return "?";
}

const char* KindName(LintKind kind) {
  switch (kind) {
    case LintKind::kCompileFault:
      return "compile-fault";
    case LintKind::kLevelTooLarge:
      return "level-too-large";
    case LintKind::kAbsentKey:
      return "absent-key";
    case LintKind::kNotTheWord:
      return "not-the-word";
    case LintKind::kNotANumber:
      return "not-a-number";
    case LintKind::kNumberOutOfRange:
      return "number-out-of-range";
    case LintKind::kMeaninglessNumber:
      return "meaningless-number";
    case LintKind::kUnknownSlotPlant:
      return "unknown-slot-plant";
    case LintKind::kSlotsPastLast:
      return "slots-past-last";
    case LintKind::kListEnded:
      return "list-ended";
    case LintKind::kEntryBeforeSections:
      return "entry-before-sections";
    case LintKind::kRepeatedSection:
      return "repeated-section";
    case LintKind::kUnknownSection:
      return "unknown-section";
    case LintKind::kNameInUtf8:
      return "name-in-utf8";
    case LintKind::kRepeatedKey:
      return "repeated-key";
    case LintKind::kUnknownKey:
      return "unknown-key";
    case LintKind::kKeyOfAnotherSection:
      return "key-of-another-section";
    case LintKind::kZombieNotRead:
      return "zombie-not-read";
    case LintKind::kWavesPastCount:
      return "waves-past-count";
    case LintKind::kValueCut:
      return "value-cut";
    case LintKind::kWrongEncoding:
      return "wrong-encoding";
    case LintKind::kRecovered:
      return "recovered";
  }
  return "?";
}

// One finding a line: where, what kind ("!" when it stops a compile), what
// part, the message, and the suggestion.
std::string Golden(const std::vector<LintFinding>& findings) {
  std::string out;
  for (const LintFinding& f : findings) {
    out += (f.line ? std::to_string(f.line) : std::string("-")) + " " + KindName(f.kind) + (f.stopsCompile ? "!" : "") +
           " " + TargetName(f.target);
    if (f.target == LintTarget::kValueItem) out += "#" + std::to_string(f.item);
    out += " " + EncodeUtf8(f.message);
    if (!f.suggestion.empty()) out += " => " + EncodeUtf8(f.suggestion);
    out += "\n";
  }
  return out;
}

std::string GoldenPath(const char* name) {
  return std::string(DIY2LVB_SOURCE_DIR "/report/testdata/lint/") + name + ".txt";
}

class LintGoldenTest : public testing::TestWithParam<LintCase> {};

// DIY2LVB_UPDATE_GOLDEN=1 writes the files anew; review the difference.
TEST_P(LintGoldenTest, FindingsAndTheirOrderAreTheGoldenOnes) {
  const std::string actual = Golden(LintDescription(DescriptionFile::FromBytes(GetParam().file)));
  const std::string path = GoldenPath(GetParam().name);
  if (std::getenv("DIY2LVB_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << path;
}

// Streamed, in reads small enough that lines cross them, or read whole when
// the stream cannot take the file: the golden findings.
TEST_P(LintGoldenTest, AFileStreamedGivesTheSameFindings) {
  const std::string whole = Golden(LintDescription(DescriptionFile::FromBytes(GetParam().file)));
  EXPECT_EQ(Golden(LintFile(FileBytes(GetParam().file))), whole);
  for (const size_t chunk : {size_t{1}, size_t{7}}) {
    size_t dropped = 0;
    if (const auto findings = Streamed(GetParam().file, chunk, SIZE_MAX, dropped)) {
      EXPECT_EQ(Golden(*findings), whole) << "reads of " << chunk;
    }
  }
}

// Lint says of a fault what compile says, on the line compile names, and
// says a file stops a compile exactly when it does.
TEST_P(LintGoldenTest, TheFaultCompileStopsAtIsAFindingWithItsMessageAndLine) {
  const DescriptionFile file = DescriptionFile::FromBytes(GetParam().file);
  DescribedLevel level;
  const auto failure = ReadDescription(file, level);
  const auto findings = LintDescription(file);
  const bool tooLarge = !failure && level.document && !level.document->FitsInCompiledFile();
  EXPECT_EQ(std::any_of(findings.begin(), findings.end(), [](const LintFinding& f) { return f.stopsCompile; }),
            failure || tooLarge);
  if (!failure) return;
  const std::u16string text = FailureText(*failure);
  const auto it = std::find_if(findings.begin(), findings.end(), [&](const LintFinding& f) {
    return f.kind == LintKind::kCompileFault && f.message.starts_with(text);
  });
  ASSERT_NE(it, findings.end()) << EncodeUtf8(text);
  EXPECT_TRUE(it->stopsCompile);
  EXPECT_EQ(it->line, file.LineOf(failure->section, failure->key).value_or(0));
}

// A description saved as UTF-8 or UTF-16 reads as the same text: the same findings.
TEST_P(LintGoldenTest, EveryEncodingGivesTheSameFindings) {
  const std::u16string text = AnsiToWide(GetParam().file);
  const std::string gbk = Golden(LintDescription(DescriptionFile::FromBytes(GetParam().file)));
  EXPECT_EQ(Golden(LintDescription(DescriptionFile::FromBytes("\xEF\xBB\xBF" + Utf8(text)))), gbk);
  EXPECT_EQ(Golden(LintDescription(DescriptionFile::FromBytes(Utf16(text, true)))), gbk);
}

std::u16string Repeat(std::u16string_view part, int times) {
  std::u16string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LintGoldenTest,
    testing::Values(
        Case("clean", kValid + u"[卡片信息]\n卡槽数量=6\n不启用选卡=否\n卡槽卡片=荷叶,,向日葵\n禁用卡片=樱桃炸弹\n"),
        // Each fault a compile stops at, with the hint for a name.
        Case("no_file_information", u"[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n" + kOneWave),
        Case("empty_author",
             u"[文件信息]\n关卡名=a\n作者名=\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n" + kOneWave),
        Case("no_description_key",
             u"[文件信息]\n关卡名=a\n作者名=b\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n" + kOneWave),
        Case("no_basic_information", u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n" + kOneWave),
        Case("unknown_scene",
             u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威糊\n关卡难度=Easy\n" + kOneWave),
        Case("unknown_difficulty",
             u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖\n关卡难度=easy\n" + kOneWave),
        Case("too_many_waves", kTexts + u"[波数信息]\n关卡总波数=10000\n第1波僵尸1类型=普通僵尸\n"),
        Case("unknown_zombies", kTexts + u"[波数信息]\n关卡总波数=2\n第1波僵尸1类型=铁通僵尸\n第1波僵尸2类型=普通疆尸\n"
                                         u"第2波僵尸1类型=大僵尸\n"),
        Case("every_fault_at_once", u"[文件信息]\n关卡名=\n[基础信息]\n关卡背景=x\n[波数信息]\n关卡总波数=10000\n"),
        // Values a compile reads otherwise than they are written.
        Case("integers", kTexts + u"开始阳光=15O\n卡槽加点=-5\n阳光加点=99999999999\n推车加点=0x10\n被动加点= +7\n" +
                             kOneWave + u"[卡片信息]\n卡槽数量=四\n"),
        Case("wave_count_not_a_number",
             kTexts + u"[波数信息]\n关卡总波数=四\n第1波僵尸1类型=普通僵尸\n第2波僵尸1类型=普通僵尸\n"
                      u"第3波僵尸1类型=普通僵尸\n"),
        Case("no_wave_information", kTexts),
        Case("negative_row", kTexts + u"[波数信息]\n关卡总波数=1\n第1波僵尸1类型=普通僵尸\n第1波僵尸1行数=-2\n"
                                      u"第1波僵尸2类型=普通僵尸\n第1波僵尸2行数=2行\n"),
        Case("text_cut", u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=" + Repeat(u"长", 10240) +
                             u"\n[基础信息]\n关卡背景=枫威湖\n"
                             u"关卡难度=Easy\n" +
                             kOneWave),
        Case("switch_words", kTexts + u"卡槽虚无=yes\n推车虚无=否\n所选路线=导向线\n" + kOneWave +
                                 u"[卡片信息]\n不启用选卡=不\n不预览僵尸=是\n"),
        Case("slot_list", kValid + u"[卡片信息]\n卡槽卡片=荷叶,向日,,荷叶,荷叶,荷叶,荷叶,荷叶,向日葵,坚果墙\n"),
        Case("mark_lists", kValid + u"[卡片信息]\n禁用卡片=荷叶,荷,车前草,向日葵\n强制携带卡片=向日葵，坚果墙\n"
                                    u"未拥有卡片=荷叶,,向日葵\n"),
        Case("waves_not_read",
             kTexts + u"[波数信息]\n关卡总波数=2\n第1波僵尸1类型=普通僵尸\n第1波僵尸3类型=普通僵尸\n"
                      u"第1波僵尸4类型=普通僵尸\n第2波僵尸1行数=2\n第3波僵尸1类型=普通僵尸\n第3波僵尸1行数=1\n"
                      u"第4波僵尸1类型=普通僵尸\n"),
        // What no read reaches at all.
        Case("structure", u"x=1\n" + kValid +
                              u"[基本信息]\n卡槽加点=1\n[基础信息]\n开始阳光=50\n[波数信息]\n关卡总波数=2\n"
                              u"[卡片信息]\n卡槽数量=5\n卡槽数量=6\n卡槽熟练=7\n"),
        Case("wave_key_with_a_leading_zero",
             kTexts + u"[波数信息]\n关卡总波数=1\n第1波僵尸1类型=普通僵尸\n第01波僵尸2类型=普通僵尸\n"
                      u"第1波僵尸2名字=普通僵尸\n"),
        Case("unknown_key_hint", kTexts + u"关卡背影=枫威湖\n" + kOneWave),
        // Names that differ only by what one cannot see, or by full-width letters.
        Case("look_alikes",
             u"[文件信息]\n关卡名　=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威湖　\n"
             u"关卡难度=Ｅａｓｙ\n[波数信息]\n关卡总波数=1\n第1波僵尸1类型=普通\t僵尸\n"
             u"[卡片信息]\n卡槽卡片=向日葵, 坚果墙\n禁用卡片=　　荷叶\n"),
        // Keys as authors shorten or reword them.
        Case("plausible_keys",
             u"[文件信息]\n关卡名=a\n作者名=b\n关卡介绍=c\n简介=c\n[基础信息]\n关卡背景=枫威湖\n"
             u"关卡难度=Easy\n[波数信息]\n总波数=1\n第1波僵尸1类型=普通僵尸\n[卡片信息]\n卡槽=6\n"),
        Case("key_in_another_section", kTexts + u"关卡总波数=1\n第1波僵尸1类型=普通僵尸\n[波数信息]\n关卡总波数=1\n"
                                                u"第1波僵尸1类型=普通僵尸\n卡槽数量=6\n")),
    [](const testing::TestParamInfo<LintCase>& c) { return std::string(c.param.name); });

TEST(LintTest, AKeptNumberOfFindingsIsTheFirstOfAllAndTheRestAreCounted) {
  // Findings of the walk (unknown sections, repeated keys: with their first
  // lines named) and of reads (a fault, placed on its key's line) together;
  // kept up to a limit, the findings are the first of all, each as it stands.
  std::u16string text = u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=枫威\n关卡难度=Easy\n";
  for (int i = 0; i < 30; ++i) text += u"关卡难度=Hard\n[甲]\n[基础信息]\n";
  const DescriptionFile file = DescriptionFile::FromBytes(Gbk(text + kOneWave));
  const auto all = LintDescription(file);
  for (const size_t keep : {size_t{0}, size_t{1}, size_t{7}, size_t{40}, all.size()}) {
    size_t dropped = 0;
    const auto kept = LintDescription(file, keep, dropped);
    ASSERT_EQ(kept.size() + dropped, all.size()) << keep;
    for (size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].line, all[i].line) << keep << " " << i;
      EXPECT_EQ(kept[i].message, all[i].message) << keep << " " << i;
    }
  }
}

// The walk takes the waves itself while the list takes every zombie as it
// comes, and lint starts again reading first when it does not: either way
// the findings are those of the readers run first, kept up to a limit too.
TEST(LintTest, TheWalkThatTakesTheWavesFindsWhatTheReadersFind) {
  int takenByTheWalk = 0, takenReadingFirst = 0, takenByTheStream = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    const std::u16string text = DescriptionMaker(seed).Make();
    for (const auto& [encoding, bytes] : Encoded(text, seed)) {
      const DescriptionFile file = DescriptionFile::FromBytes(bytes);
      for (const size_t keep : {SIZE_MAX, size_t{2}}) {
        if (keep != SIZE_MAX && seed % 4 != 0) continue;  // a part of the cases is enough
        size_t dropped = 0, droppedReadingFirst = 0;
        const std::string walked = Golden(LintDescription(file, keep, dropped));
        const std::string readFirst =
            Golden(LintDescription(file, keep, droppedReadingFirst, LintCourse::kReadersFirst));
        ASSERT_EQ(walked, readFirst) << "seed " << seed << ", " << encoding << ", keep " << keep;
        ASSERT_EQ(dropped, droppedReadingFirst) << "seed " << seed << ", " << encoding;
        size_t droppedStreamed = 0;
        const size_t chunk = seed % 3 == 0 ? DescriptionStream::kChunkBytes : 1 + seed % 13;
        if (const auto findings = Streamed(bytes, chunk, keep, droppedStreamed)) {
          ++takenByTheStream;
          ASSERT_EQ(Golden(*findings), readFirst) << "streamed, seed " << seed << ", " << encoding << ", keep " << keep;
          ASSERT_EQ(droppedStreamed, droppedReadingFirst) << "streamed, seed " << seed << ", " << encoding;
        }
      }
      // The walk takes the waves when a compile reading in one pass could
      // take every zombie as it came.
      DescriptionStream streamed;
      StreamDescriptionBytes(bytes, streamed);
      DescribedLevel level;
      if (!streamed.Waves().KeptAside() && !ReadDescriptionStream(streamed, level)) {
        ++takenByTheWalk;
      } else {
        ++takenReadingFirst;
      }
    }
  }
  // Every course is taken often.
  EXPECT_GT(takenByTheWalk, 200);
  EXPECT_GT(takenReadingFirst, 200);
  EXPECT_GT(takenByTheStream, 200);
}

// What a walk taking the waves must not take for read: each of these
// departs from the list as it comes in one entry only.
TEST(LintTest, TheWalkThatTakesTheWavesLeavesTheEdgesToTheReaders) {
  const std::u16string waves = u"[波数信息]\n关卡总波数=2\n第1波僵尸1类型=普通僵尸\n第1波僵尸1行数=2\n";
  const std::u16string longNumber(20490, u'7');
  const std::vector<std::u16string> cases = {
      waves + u"第1波僵尸4294967297类型=普通僵尸\n",  // a number past 32 bits, 1 when wrapped
      waves + u"第1波僵尸2147483648行数=1\n",
      waves + u"第1波僵尸2行数=1\n",                                  // a row at the wave's end
      waves + u"第1波僵尸2类型=\n第1波僵尸3类型=普通僵尸\n",          // a zombie past an empty type
      waves + u"第2波僵尸1类型=普通僵尸\n第1波僵尸2类型=普通僵尸\n",  // an earlier wave grows
      waves + u"第3波僵尸1类型=普通僵尸\n第2波僵尸1类型=普通僵尸\n",  // past the count, then within
      waves + u"第2波僵尸1类型=巨人僵尸\n第2波僵尸1行数=x\n",         // no zombie, then a row not a number
      waves + u"第1波僵尸1行数=-5\n第2波僵尸1类型=普通僵尸\n第2波僵尸1行数=" + longNumber + u"\n",
      waves + u"[卡片信息]\n卡槽数量=" + longNumber + u"\n",  // a read's finding and the walk's on one line
      u"[波数信息]\n关卡总波数=99999\n第1波僵尸1类型=普通僵尸\n第10000波僵尸1类型=普通僵尸\n",
      u"[波数信息]\n第1波僵尸1类型=普通僵尸\n",
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const DescriptionFile file = DescriptionFile::FromBytes(Gbk(kTexts + cases[i]));
    size_t dropped = 0;
    EXPECT_EQ(Golden(LintDescription(file)),
              Golden(LintDescription(file, SIZE_MAX, dropped, LintCourse::kReadersFirst)))
        << "case " << i;
  }
}

// A file lint streams: what it notes of the zombies' lines goes where the
// walk over the other lines would have met them; what the stream cannot
// take, the whole file tells. Each case in reads of every size, in each
// encoding it is written in.
TEST(LintTest, AStreamedFileFindsWhatTheReadersFind) {
  const std::u16string waves = u"[波数信息]\n关卡总波数=2\n第1波僵尸1类型=普通僵尸\n第1波僵尸1行数=2\n";
  const std::string longNumber(20490, '7');
  const std::string atLimit(DescriptionFile::kMaxValueBytes, '0');
  // Characters of two bytes, with a digit before them past the limit in bytes only.
  const size_t wideCut = DescriptionFile::kMaxValueBytes / 2 + 1;
  struct Case {
    const char* name;
    std::string bytes;
    bool streamed;  // lint takes it streamed
  };
  const Case cases[] = {
      {"rows at fault and cut",
       Gbk(kTexts + waves +
           u"第2波僵尸1类型=普通僵尸\n第2波僵尸1行数=-5\n第2波僵尸2类型=普通僵尸\n"
           u"第2波僵尸2行数=x\n第2波僵尸3类型=普通僵尸\n第2波僵尸3行数=") +
           longNumber + "\n",
       true},
      {"waves past the count",
       Gbk(kTexts + waves + u"第3波僵尸1类型=普通僵尸\n第3波僵尸1行数=x\n第5波僵尸1类型=普通僵尸\n"), true},
      {"kept lines among the zombies'",
       Gbk(kTexts + waves + u"错键=1\n第2波僵尸1类型=普通僵尸\n第2波僵尸1行数=y\n[未知]\n第2波僵尸2类型=普通僵尸\n"),
       true},
      {"a row with a lone lead byte",
       Gbk(kTexts + waves) + Gbk(u"第2波僵尸1类型=普通僵尸\n第2波僵尸1行数=1") + "\x81\n", true},
      {"a row cut inside a pair",
       Gbk(kTexts + waves) + Gbk(u"第2波僵尸1类型=普通僵尸\n第2波僵尸1行数=") + std::string(20478, '7') + Gbk(u"汉汉") +
           "\n",
       true},
      // A row one byte short of the cut, one cut in bytes but not in
      // characters; cuts just before a kept line's finding and a section's,
      // which a kept number of findings counts in file order.
      {"rows at the limit and past it, then a kept line's finding",
       Gbk(kTexts + waves + u"第2波僵尸1类型=普通僵尸\n第2波僵尸1行数=") + atLimit +
           Gbk(u"\n第2波僵尸2类型=普通僵尸\n第2波僵尸2行数=7" + std::u16string(wideCut, u'汉') + u"\n错键=1\n"),
       true},
      {"a cut row, then a section's finding",
       Gbk(kTexts + waves + u"第2波僵尸1类型=普通僵尸\n第2波僵尸1行数=") + atLimit + Gbk(u"0\n[未知]\n"), true},
      {"a kept line with a lone lead byte", Gbk(kTexts + waves) + "\x81\xFF=1\xFE\n", true},
      {"a second wave section", Gbk(kTexts + waves + u"[波数信息]\n第2波僵尸1类型=普通僵尸\n"), true},
      {"ASCII lines before UTF-8", "abc=1\n;x\n[s]\n" + Utf8(kTexts + waves), true},
      {"a repeated zombie", Gbk(kTexts + waves + u"第1波僵尸1类型=普通僵尸\n"), false},
      {"a row before its type", Gbk(kTexts + waves + u"第2波僵尸1行数=1\n第2波僵尸1类型=普通僵尸\n"), false},
      {"names that are no zombie",
       Gbk(kTexts + waves +
           u"第2波僵尸1类型=普通僵户\n第2波僵尸1行数=z\n第2波僵尸2类型=普通僵户\n第3波僵尸1类型=路障\n"),
       true},
      {"a wave past any count", Gbk(kTexts + waves + u"第10000波僵尸1类型=普通僵尸\n"), false},
      // In GBK only: in UTF-8 or UTF-16 it is read as written.
      {"no section a compile reads", Gbk(u"[其他]\n第1波僵尸1类型=普通僵尸\n") + "\x81\n", false},
  };
  const auto check = [](const char* name, const std::string& encoding, const std::string& bytes, bool taken) {
    const DescriptionFile file = DescriptionFile::FromBytes(bytes);
    for (const size_t keep : {SIZE_MAX, size_t{1}}) {
      size_t droppedReadingFirst = 0;
      const std::string readFirst = Golden(LintDescription(file, keep, droppedReadingFirst, LintCourse::kReadersFirst));
      for (const size_t chunk : {size_t{1}, size_t{5}, DescriptionStream::kChunkBytes}) {
        size_t dropped = 0;
        const auto findings = Streamed(bytes, chunk, keep, dropped);
        ASSERT_EQ(findings.has_value(), taken) << name << ", " << encoding;
        if (!findings) continue;
        EXPECT_EQ(Golden(*findings), readFirst) << name << ", " << encoding << ", reads of " << chunk;
        EXPECT_EQ(dropped, droppedReadingFirst) << name << ", " << encoding << ", keep " << keep;
      }
    }
    EXPECT_EQ(Golden(LintFile(FileBytes(bytes))), Golden(LintDescription(file))) << name << ", " << encoding;
  };
  for (const Case& c : cases) {
    check(c.name, "GBK", c.bytes, c.streamed);
    if (AnsiToWide(c.bytes).find(u'?') == std::u16string::npos && c.bytes.find('\x81') == std::string::npos) {
      check(c.name, "UTF-8", "\xEF\xBB\xBF" + Utf8(AnsiToWide(c.bytes)), c.streamed);
      check(c.name, "UTF-16", Utf16(AnsiToWide(c.bytes), true), c.streamed);
    }
  }
  // A name's hint tells what GBK lacks, which only the file's own text holds.
  const std::u16string unseen = kTexts + waves + u"第2波僵尸1类型=\u200B普通僵尸\n第2波僵尸2类型=普通僵尸\uFF01\n";
  check("a name with what GBK lacks", "UTF-8", Utf8(unseen), true);
  check("a name with what GBK lacks", "UTF-16", Utf16(unseen, false), true);
  // Cut, it is told from the whole file.
  const std::u16string cutName = kTexts + waves + u"第2波僵尸1类型=" + std::u16string(20490, u'尸') + u"\n";
  check("a name cut", "UTF-16", Utf16(cutName, true), false);
  check("a name cut", "GBK", Gbk(cutName), true);
}

TEST(LintTest, NamesPastedInUtf8AreRecognised) {
  // A GBK file whose scene name was pasted in UTF-8.
  const std::string file = Gbk(u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c\n[基础信息]\n关卡背景=") +
                           "\xE6\x9E\xAB\xE5\xA8\x81\xE6\xB9\x96" + "\n" + Gbk(u"关卡难度=Easy\n" + kOneWave);
  const auto findings = LintDescription(DescriptionFile::FromBytes(file));
  ASSERT_EQ(findings.size(), 1u) << Golden(findings);
  EXPECT_EQ(findings[0].line, 6u);
  EXPECT_TRUE(findings[0].message.starts_with(u"未定义的背景名（[基础信息] 关卡背景）")) << Golden(findings);
  EXPECT_NE(findings[0].message.find(u"UTF-8"), std::u16string::npos);
  EXPECT_EQ(findings[0].suggestion, u"枫威湖");
}

// A file in UTF-8 may hold what GBK lacks: a zero-width space is named too.
TEST(LintTest, InvisibleCharactersGbkLacksAreNamed) {
  const std::string file = Utf8(kTexts.substr(0, kTexts.find(u"关卡背景=") + 5) + u"\u200B枫威湖\n" +
                                kTexts.substr(kTexts.find(u"关卡难度")) + kOneWave);
  const auto findings = LintDescription(DescriptionFile::FromBytes(file));
  ASSERT_EQ(findings.size(), 1u) << Golden(findings);
  EXPECT_EQ(findings[0].message, u"未定义的背景名（[基础信息] 关卡背景）；开头有一个零宽空格，应为“枫威湖”");
  EXPECT_EQ(findings[0].suggestion, u"枫威湖");
}

// A file the compiler would read in the wrong encoding: said first and alone,
// with the way out; every other file is linted as it reads.
TEST(LintTest, AMisreadEncodingIsSaidAlone) {
  const std::string gbk = Gbk(kValid);
  std::string utf16le, utf16be;
  for (const char16_t u : kValid) {
    utf16le += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    utf16be += {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
  }
  // A UTF-8 file with a name pasted from a GBK one on line 6.
  const std::string pasted = Utf8(kTexts.substr(0, kTexts.find(u"关卡背景=") + 5)) + Gbk(u"枫威湖") + "\n" +
                             Utf8(kTexts.substr(kTexts.find(u"关卡难度")) + kOneWave);
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t line;             // of the finding, when there is one
    std::u16string_view says;  // empty: linted as it reads
  };
  const Case cases[] = {
      {"UTF-16LE without a mark", utf16le, 0, u"这个文件是没有字节顺序标记（BOM）的 UTF-16LE，编译器把它当作 GBK 读取"},
      {"UTF-16BE without a mark", utf16be, 0, u"没有字节顺序标记（BOM）的 UTF-16BE"},
      {"UTF-8 with GBK bytes", pasted, 6,
       u"这个文件是按 UTF-8 写的，但第 6 行有不是 UTF-8 的字节（B7 E3 CD FE），所以编译器把整个文件当作 GBK 读取"},
      {"GBK", gbk, 0, u""},
      {"UTF-8", Utf8(kValid), 0, u""},
      {"UTF-16 with a mark", Utf16(kValid, true), 0, u""},
      {"GBK with a name pasted in UTF-8", Gbk(kTexts.substr(0, kTexts.find(u"关卡背景=") + 5)) + Utf8(u"枫威湖") + "\n",
       0, u""},
      {"no section at all", std::string("\x00\x81\xFF\xFE garbage \x00\x00", 15), 0, u""},
  };
  for (const Case& c : cases) {
    const auto findings = LintFile(FileBytes(c.bytes));
    if (c.says.empty()) {
      EXPECT_EQ(Golden(findings), Golden(LintDescription(DescriptionFile::FromBytes(c.bytes)))) << c.name;
      continue;
    }
    ASSERT_EQ(findings.size(), 1u) << c.name << "\n" << Golden(findings);
    EXPECT_EQ(findings[0].kind, LintKind::kWrongEncoding) << c.name;
    EXPECT_TRUE(findings[0].stopsCompile) << c.name;
    EXPECT_EQ(findings[0].line, c.line) << c.name;
    EXPECT_NE(findings[0].message.find(c.says), std::u16string::npos)
        << c.name << ": " << EncodeUtf8(findings[0].message);
  }
}

// Keys fold as the reader folds them: 丄 (81 41) and 乤 (81 61) differ in a
// second byte, which is no letter, so the third line repeats the second.
TEST(LintTest, ARepeatedKeyNamesTheLineOfTheKeyItRepeats) {
  const auto findings = LintDescription(GbkDescription(u"[卡片信息]\n丄=1\n乤=2\n乤=3\nAb=4\naB=5\n"));
  std::vector<std::pair<uint32_t, std::u16string>> repeats;
  for (const LintFinding& f : findings)
    if (f.kind == LintKind::kRepeatedKey) repeats.emplace_back(f.line, f.message);
  EXPECT_EQ(repeats,
            (std::vector<std::pair<uint32_t, std::u16string>>{{4, u"键“乤”在第 3 行已经出现；只有第一次的值有效"},
                                                              {6, u"键“aB”在第 5 行已经出现；只有第一次的值有效"}}))
      << Golden(findings);
}

TEST(NearestNamesTest, TheNearestNamesWithinAThirdOfTheirLength) {
  const std::vector<std::string_view> names = {"\xCC\xFA\xCD\xB0\xBD\xA9\xCA\xAC",   // 铁桶僵尸
                                               "\xC6\xD5\xCD\xA8\xBD\xA9\xCA\xAC",   // 普通僵尸
                                               "\xC2\xB7\xD5\xCF\xBD\xA9\xCA\xAC"};  // 路障僵尸
  // 普通僵尸 is as near, but 铁桶僵尸 begins as the name does.
  EXPECT_EQ(NearestNames(u"铁通僵尸", names), (std::vector<std::u16string>{u"铁桶僵尸", u"普通僵尸"}));
  EXPECT_EQ(NearestNames(u"普通疆尸", names), std::vector<std::u16string>{u"普通僵尸"});
  EXPECT_TRUE(NearestNames(u"大僵尸", names).empty());    // two edits of four
  EXPECT_TRUE(NearestNames(u"普通僵尸", names).empty());  // itself is no hint
  EXPECT_EQ(NearestNames(u"x通僵尸", names).size(), 1u);
  EXPECT_EQ(EditDistance(u"枫威糊", u"枫威湖"), 1u);
  EXPECT_EQ(EditDistance(u"", u"abc"), 3u);
  EXPECT_EQ(EditDistance(u"kitten", u"sitting"), 3u);
}

}  // namespace
