/*
 * Checks the SVG as text in two ways: whole charts against committed files through ExpectGolden,
 * and single properties by finding or counting fragments. The levels come from description text,
 * from the example files, or from SomeWaves, which skips parsing. The goldens compare byte by
 * byte, so a change to the markup they contain fails them even if the picture looks the same.
 */
#include "report/chart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "compiled/level_reader.h"
#include "test_support.h"

namespace {

const std::string kSource = DIY2LVB_SOURCE_DIR;

// Compares with a committed SVG; DIY2LVB_UPDATE_GOLDENS=1 rewrites it instead.
void ExpectGolden(const std::string& svg, const std::string& golden) {
  const std::string path = kSource + "/" + golden;
  // Only the variable's presence counts, whatever its value. The rewritten file is read back just
  // below, so in that run the comparison tests little more than the write.
  if (std::getenv("DIY2LVB_UPDATE_GOLDENS")) WriteBytes(path, svg);
  const std::vector<uint8_t> expected = ReadBytes(path);
  EXPECT_EQ(svg, std::string(expected.begin(), expected.end())) << golden
                                                                << " differs; if the change is meant, "
                                                                   "rerun with DIY2LVB_UPDATE_GOLDENS=1 and look at it";
}

std::string ChartOfText(std::u16string_view description) {
  DescribedLevel level;
  // ReadDescription returns a failure, so false means success. EXPECT is used because ASSERT needs
  // a function that returns void.
  EXPECT_FALSE(ReadDescription(GbkDescription(description), level));
  return ChartOfDescription(level);
}

// `count` waves: wave w has w % 4 + 1 ordinary zombies, a cone every third
// wave and a flag every tenth.
Waves SomeWaves(size_t count) {
  Waves waves(count);
  // w is 1-based, as in the charts: wave 30 gets 30 % 4 + 1 = 3 ordinary zombies, a cone and a
  // flag.
  for (size_t w = 1; w <= count; ++w) {
    for (size_t z = 0; z <= w % 4; ++z) waves[w - 1].push_back({0, 1, 0});
    if (w % 3 == 0) waves[w - 1].push_back({2, 2, 0});
    if (w % 10 == 0) waves[w - 1].push_back({1, 0, 0});
  }
  return waves;
}

size_t Count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(ChartTest, ExamplesMatchTheirGoldens) {
  for (const std::string name : {"demo", "large"}) {
    const std::vector<uint8_t> bytes = ReadBytes(kSource + "/examples/" + name + ".ini");
    DescribedLevel level;
    ASSERT_FALSE(ReadDescription(
        DescriptionFile::FromBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())),
        level));
    ExpectGolden(ChartOfDescription(level), "examples/" + name + ".svg");
  }
}

TEST(ChartTest, OneWaveAndTheLongestLevelMatchTheirGoldens) {
  ExpectGolden(
      ChartOfText(u"[文件信息]\n关卡名=一波\n作者名=a\n关卡简介=b\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n"
                  u"[波数信息]\n关卡总波数=1\n第1波僵尸1类型=普通僵尸\n第1波僵尸2类型=旗帜僵尸\n"),
      "report/chart_goldens/one_wave.svg");
  // 9999 waves fall into 100 groups of 100, the last with only 99.
  ExpectGolden(WaveChartSvg(u"九千九百九十九波", SomeWaves(9999)), "report/chart_goldens/9999_waves.svg");
}

TEST(ChartTest, ACompiledLevelDrawsAsItsDescription) {
  const std::vector<uint8_t> ini = ReadBytes(kSource + "/examples/demo.ini");
  DescribedLevel level;
  ASSERT_FALSE(ReadDescription(
      DescriptionFile::FromBytes(std::string_view(reinterpret_cast<const char*>(ini.data()), ini.size())), level));
  const auto compiled = ReadCompiledLevel(ReadBytes(kSource + "/examples/demo.lvb"));
  ASSERT_TRUE(std::holds_alternative<CompiledLevel>(compiled));
  // An absent chart fails here too, since an empty optional never equals a string.
  EXPECT_EQ(ChartOfLevel(std::get<CompiledLevel>(compiled)), ChartOfDescription(level));
}

TEST(ChartTest, LongLevelsAreDrawnInGroupsOfNiceSizes) {
  struct Case {
    size_t waves, bars;
    const char16_t* note;  // the subtitle's word on grouping, or none
  };
  for (const Case& c : {Case{1, 1, nullptr}, Case{100, 100, nullptr}, Case{101, 51, u"每条柱为 2 波的平均"},
                        Case{250, 50, u"每条柱为 5 波的平均"}, Case{9999, 100, u"每条柱为 100 波的平均"}}) {
    const std::string svg = WaveChartSvg(u"x", SomeWaves(c.waves));
    // Bars open with this pair of tags; the picture's own title is not inside a group, so it is
    // not counted. 101 waves make 50 pairs and one left over, 51 bars.
    EXPECT_EQ(Count(svg, "<g><title>"), c.bars) << c.waves << " waves";
    if (c.note)
      EXPECT_EQ(Count(svg, Utf8(c.note)), 2u) << c.waves << " waves";  // title and subtitle
    else
      EXPECT_EQ(Count(svg, Utf8(u"每条柱")), 0u) << c.waves << " waves";
  }
}

TEST(ChartTest, FlagWavesAreMarkedWhicheverNameTheFlagZombieHas) {
  const std::string svg = ChartOfText(
      u"[文件信息]\n关卡名=旗\n作者名=a\n关卡简介=b\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n"
      u"[波数信息]\n关卡总波数=3\n第1波僵尸1类型=旗帜僵尸\n"
      u"第2波僵尸1类型=普通僵尸\n第3波僵尸1类型=摇旗僵尸\n");
  // With the closing tag this matches only the tooltips of waves 1 and 3.
  EXPECT_EQ(Count(svg, Utf8(u"；旗帜波</title>")), 2u);
  EXPECT_EQ(Count(svg, Utf8(u"2 个旗帜波")), 2u);  // in the title and the subtitle
  // The tooltips say 1 for their wave, so only the legend's total can match.
  EXPECT_EQ(Count(svg, Utf8(u"摇旗僵尸 2")), 1u);  // one legend entry for both names
}

TEST(ChartTest, TextFromTheLevelCannotBreakTheMarkup) {
  const std::string svg = WaveChartSvg(u"<b>&\"\x01</b>", SomeWaves(1));
  EXPECT_NE(svg.find("&lt;b&gt;&amp;&quot; &lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  EXPECT_EQ(svg.find('\x01'), std::string::npos);
}

TEST(ChartTest, EmptyLevelsStillDraw) {
  EXPECT_NE(WaveChartSvg(u"空", {}).find(Utf8(u"这个关卡没有波")), std::string::npos);
  // Three waves without zombies are not the same as no waves: the bars exist but hold no
  // rectangles.
  const std::string quiet = WaveChartSvg(u"空", Waves(3));
  EXPECT_EQ(Count(quiet, "<g><title>"), 3u);
  EXPECT_EQ(Count(quiet, Utf8(u"没有僵尸")), 3u);
}

TEST(ChartTest, AWaveListThatIsNoSequenceOfWavesHasNoChart) {
  const uint8_t zombie[12] = {};  // a zombie, no end marker
  LevelDocument doc(u"a", u"b", u"0.16j", u"c");
  // No wave list has been added yet; after the AddBlock below there is one, but it does not split
  // into waves.
  EXPECT_FALSE(ChartOfLevel(std::get<CompiledLevel>(ReadCompiledLevel(doc.Serialize(0)))));
  doc.AddBlock(kWaveListBlock, 12, zombie);
  EXPECT_FALSE(ChartOfLevel(std::get<CompiledLevel>(ReadCompiledLevel(doc.Serialize(0)))));
}

}  // namespace
