/*
 * Draws a level's waves as SVG text, with bars stacked by zombie type. WaveChartSvg counts the
 * zombies into bars, derives its scales from them, and lays out the legend before writing any
 * markup, because the picture's height depends on the legend's rows. After that it only appends to
 * one string, in painting order. ChartOfLevel and ChartOfDescription fetch the waves for it and
 * differ on a list that cannot be split: the first gives nullopt, the second draws a level without
 * waves.
 */
#include "report/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "description/name_tables.h"
#include "report/level_records.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

// 摇旗僵尸 (also written 旗帜僵尸): a wave with one is a flag wave.
constexpr int32_t kFlagZombieId = 1;

// The plot is what the margins leave: 960 - 64 - 24 = 872 wide, with its base line at y = 112 +
// 300 = 412. SVG's y grows downwards, so larger values lie at smaller y.
constexpr double kWidth = 960, kLeft = 64, kRight = 24, kTop = 112, kPlotHeight = 300;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kBottom = kTop + kPlotHeight;
constexpr double kWidestBar = 56;
constexpr char kFlagColour[] = "#c62828";

// One colour a zombie, whatever the level, so a type looks the same in every chart.
const char* Colour(int32_t id) {
  static constexpr const char* kKnown[] = {"#4e79a7", "#e15759", "#f28e2b", "#76b7b2", "#59a14f",
                                           "#edc948", "#b07aa1", "#ff9da7", "#9c755f"};
  static constexpr const char* kOthers[] = {"#bab0ac", "#86bcb6", "#d4a6c8", "#8cd17d", "#a0cbe8"};
  if (id >= 0 && static_cast<size_t>(id) < std::size(kKnown)) return kKnown[id];
  // The unsigned cast keeps the index in range for a negative id. Ids past the known ones share
  // five colours: 9 and 14 both give index 4.
  return kOthers[static_cast<uint32_t>(id) % std::size(kOthers)];
}

std::string ZombieName(int32_t id) {
  const std::string_view name = CanonicalName(ZombieNames, id);
  if (!name.empty()) return EncodeUtf8(AnsiToWide(name));
  return EncodeUtf8(u"未知僵尸 " + DecimalText(id));
}

// Coordinates and values in tenths, formatted without the locale's help.
std::string Number(double value) {
  const int64_t tenths = std::llround(value * 10);
  std::string out = EncodeUtf8(DecimalText(tenths / 10));
  // Division truncates towards zero, so -0.5 (tenths = -5) has whole part 0 and would lose its
  // sign; -1.5 keeps it through the -1.
  if (tenths < 0 && tenths > -10) out = "-" + out;
  if (tenths % 10 != 0) out += "." + std::to_string(std::abs(tenths % 10));
  return out;
}

std::string Escaped(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Text for the chart: no control characters (XML takes none), at most `limit` characters.
std::string ChartText(std::u16string_view text, size_t limit) {
  std::u16string shown;
  for (const char16_t c : text) {
    // The limit counts UTF-16 units and the ellipsis comes on top: 41 units at a limit of 40 give
    // 40 and the mark.
    if (shown.size() == limit) {
      shown += u"…";
      break;
    }
    shown += c < 0x20 || c == 0xFFFE || c == 0xFFFF ? u' ' : c;
  }
  // Escaping follows the cut, so an entity is neither counted as several characters nor cut in
  // half.
  return Escaped(EncodeUtf8(shown));
}

// A rough width of UTF-8 text at a font size: wide characters take one em.
double TextWidth(std::string_view utf8, double size) {
  double width = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    // Continuation bytes are skipped, so a character counts once, by its lead byte; from 0xE0 on
    // that byte starts a sequence of three or four.
    if ((b & 0xC0) == 0x80) continue;
    width += b >= 0xE0 ? size : size * 0.6;
  }
  return width;
}

// 1, 2, 5, 10, 20, 50, ... (from 0.1 when `fractions`): the first that is at least `least`.
double NiceStep(double least, bool fractions) {
  for (double decade = fractions ? 0.1 : 1;; decade *= 10)
    for (const double m : {1.0, 2.0, 5.0})
      if (m * decade >= least) return m * decade;
}

struct Bar {
  size_t first, end;                 // waves [first, end), 0-based
  std::map<int32_t, int64_t> count;  // zombies of each type, lowest id first
  size_t flagWaves = 0;
  int64_t Total() const {
    int64_t sum = 0;
    for (const auto& [id, n] : count) sum += n;
    return sum;
  }
};

}  // namespace

WaveTotals CountWaves(const Waves& waves) {
  WaveTotals totals;
  totals.waves = waves.size();
  for (const auto& wave : waves) {
    totals.zombies += static_cast<int64_t>(wave.size());
    totals.flagWaves +=
        std::any_of(wave.begin(), wave.end(), [](const WaveEntry& e) { return e.zombieId == kFlagZombieId; });
  }
  return totals;
}

std::string WaveChartSvg(std::u16string_view levelName, const Waves& waves) {
  const size_t waveCount = waves.size();
  size_t group = 1;
  // Asking for group + 1 makes the size grow on each turn. With 101 waves, 1 gives 101 bars, too
  // many, and 2 gives (101 + 1) / 2 = 51; with 250, 2 gives 125 and 5 gives 50.
  while ((waveCount + group - 1) / group > kMaxChartBars)
    group = static_cast<size_t>(NiceStep(static_cast<double>(group) + 1, false));

  std::vector<Bar> bars;
  std::map<int32_t, int64_t> totals;
  const WaveTotals counted = CountWaves(waves);
  const size_t flagWaves = counted.flagWaves;
  for (size_t w = 0; w < waveCount; ++w) {
    // Wave 0 opens the first bar, so back() below is valid. The last bar may be short: 101 waves
    // in pairs leave one wave alone.
    if (w % group == 0) bars.push_back(Bar{w, std::min(waveCount, w + group), {}, 0});
    Bar& bar = bars.back();
    bool flag = false;
    for (const WaveEntry& e : waves[w]) {
      ++bar.count[e.zombieId];
      ++totals[e.zombieId];
      flag |= e.zombieId == kFlagZombieId;
    }
    bar.flagWaves += flag;
  }
  // Divides by the bar's own number of waves, not by `group`, so a short last bar shows a true
  // mean.
  const auto perWave = [](const Bar& b, int64_t n) {
    return static_cast<double>(n) / static_cast<double>(b.end - b.first);
  };
  double highest = 0;
  for (const Bar& b : bars) highest = std::max(highest, perWave(b, b.Total()));
  const bool averaged = group > 1;
  // This gives at most five grid steps: a highest of 7 asks for 1.4, gets 2, and the top becomes 4
  // * 2 = 8. Tenths are allowed only for means, since plain counts are whole.
  const double step = NiceStep(std::max(highest, 1.0) / 5, averaged);
  // The 1e-9 stops a rounding error from adding a spare step when the highest bar lies on a grid
  // line. The minimum of one step keeps `top` above zero for waves without zombies, as y() divides
  // by it.
  const double top = std::max(1.0, std::ceil(highest / step - 1e-9)) * step;
  const auto y = [&](double value) { return kBottom - value * kPlotHeight / top; };
  const auto x = [&](size_t waveBoundary) {
    return kLeft + static_cast<double>(waveBoundary) * kPlotWidth / static_cast<double>(std::max<size_t>(waveCount, 1));
  };

  // The legend's rows, laid out before the height is known.
  struct Key {
    std::string colour, label;
    bool flag;
    double x, y;
  };
  std::vector<Key> legend;
  for (const auto& [id, n] : totals)
    legend.push_back({Colour(id), Escaped(ZombieName(id)) + " " + std::to_string(n), false, 0, 0});
  if (flagWaves > 0)
    legend.push_back({kFlagColour,
                      EncodeUtf8(u"旗帜波（有" + AnsiToWide(CanonicalName(ZombieNames, kFlagZombieId)) + u"的波）"),
                      true, 0, 0});
  double keyX = kLeft, keyY = kBottom + 58;
  for (Key& key : legend) {
    const double width = 18 + TextWidth(key.label, 13) + 20;
    // A key wider than the whole row stays at the row's start rather than leaving an empty row
    // above it.
    if (keyX > kLeft && keyX + width > kWidth - kRight) {
      keyX = kLeft;
      keyY += 22;
    }
    key.x = keyX;
    key.y = keyY;
    keyX += width;
  }
  const double height = legend.empty() ? kBottom + 48 : keyY + 22;

  std::string svg;
  const auto add = [&](std::string_view text) { svg += text; };
  add("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Number(kWidth) + " " + Number(height) +
      "\" width=\"" + Number(kWidth) + "\" height=\"" + Number(height) +
      "\" font-family=\"'Noto Sans CJK SC','Microsoft YaHei','PingFang SC',sans-serif\" role=\"img\">\n");
  std::u16string summary =
      DecimalText(static_cast<int64_t>(waveCount)) + u" 波，" + DecimalText(counted.zombies) + u" 只僵尸";
  if (flagWaves > 0) summary += u"，" + DecimalText(static_cast<int64_t>(flagWaves)) + u" 个旗帜波";
  if (averaged) summary += u"；每条柱为 " + DecimalText(static_cast<int64_t>(group)) + u" 波的平均";
  add("<title>" + ChartText(levelName, 200) + EncodeUtf8(u"：各波僵尸（" + summary + u"）") + "</title>\n");
  add("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");
  add("<text x=\"24\" y=\"34\" font-size=\"20\" font-weight=\"bold\" fill=\"#1a1a1a\">" + ChartText(levelName, 40) +
      "</text>\n");
  add("<text x=\"24\" y=\"60\" font-size=\"14\" fill=\"#444444\">" + EncodeUtf8(summary) + "</text>\n");
  if (waveCount == 0) {
    add("<text x=\"" + Number(kWidth / 2) + "\" y=\"" + Number(kTop + 40) +
        "\" font-size=\"16\" text-anchor=\"middle\" fill=\"#444444\">" + EncodeUtf8(u"这个关卡没有波") + "</text>\n");
    add("</svg>\n");
    return svg;
  }

  // The value axis: grid lines and their numbers.
  add("<text x=\"" + Number(kLeft) + "\" y=\"" + Number(kTop - 26) + "\" font-size=\"13\" fill=\"#444444\">" +
      EncodeUtf8(averaged ? u"每波平均僵尸数" : u"僵尸数") + "</text>\n");
  add("<g font-size=\"12\" fill=\"#444444\" text-anchor=\"end\">\n");
  // Multiplying by i avoids adding up rounding errors, and the half step of slack makes sure the
  // line at `top` is drawn: step 2 and top 8 give 0, 2, 4, 6, 8.
  for (int i = 0; i * step <= top + step / 2; ++i) {
    const double v = i * step;
    add("<line x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kLeft + kPlotWidth) + "\" y1=\"" + Number(y(v)) +
        "\" y2=\"" + Number(y(v)) + "\" stroke=\"" + (v == 0 ? "#444444" : "#dddddd") + "\"/>");
    add("<text x=\"" + Number(kLeft - 8) + "\" y=\"" + Number(y(v) + 4) + "\">" + Number(v) + "</text>\n");
  }
  add("</g>\n");

  // One bar a wave (or group), its types stacked from the lowest id up.
  for (const Bar& b : bars) {
    double left = x(b.first), right = x(b.end);
    // Slots narrower than 4 get no gap, so the bar keeps what width it has. The last bar of 901
    // waves in tens is such a case: one wave, 872 / 901 or about 0.97 wide.
    const double gap = right - left >= 4 ? (right - left) * 0.15 : 0;
    left += gap;
    right -= gap;
    if (right - left > kWidestBar) {
      const double middle = (left + right) / 2;
      left = middle - kWidestBar / 2;
      right = middle + kWidestBar / 2;
    }
    std::u16string tip = u"第 " + DecimalText(static_cast<int64_t>(b.first + 1));
    // `end` is exclusive and 0-based, which makes it the 1-based number of the last wave: [0, 2)
    // reads 1–2.
    if (b.end - b.first > 1) tip += u"–" + DecimalText(static_cast<int64_t>(b.end));
    tip += averaged ? u" 波，每波平均：" : u" 波：";
    std::string tipText = EncodeUtf8(tip), rects;
    double below = 0;
    for (const auto& [id, n] : b.count) {
      if (below > 0) tipText += EncodeUtf8(u"，");
      // Both edges are rounded to the tenths Number prints before they are subtracted, so y plus
      // height hits the lower edge and stacked pieces meet without a seam.
      const double from = std::round(y(below) * 10) / 10, to = std::round(y(below + perWave(b, n)) * 10) / 10;
      below += perWave(b, n);
      rects += "<rect x=\"" + Number(left) + "\" y=\"" + Number(to) + "\" width=\"" + Number(right - left) +
               "\" height=\"" + Number(from - to) + "\" fill=\"" + Colour(id) + "\"/>";
      tipText += Escaped(ZombieName(id)) + " " + Number(perWave(b, n));
    }
    if (b.count.empty()) tipText += EncodeUtf8(u"没有僵尸");
    if (b.flagWaves > 0)
      tipText +=
          EncodeUtf8(averaged ? u"；" + DecimalText(static_cast<int64_t>(b.flagWaves)) + u" 个旗帜波" : u"；旗帜波");
    add("<g><title>" + tipText + "</title>" + rects);
    if (b.flagWaves > 0) {
      // A flag on a pole above the bar, no wider than the bar's room.
      const double pole = (left + right) / 2, base = y(below) - 3;
      // The slot's width counts here, not the bar's: 100 waves give slots of 8.72 and flags about
      // 7.8 wide, so a flag ends before the next pole.
      const double size = std::min(9.0, (x(b.end) - x(b.first)) * 0.9);
      add("<path d=\"M" + Number(pole) + " " + Number(base) + "v-16l" + Number(size) + " " + Number(size * 0.45) +
          "l-" + Number(size) + " " + Number(size * 0.45) + "\" stroke=\"" + kFlagColour +
          "\" stroke-width=\"1.5\" fill=\"" + kFlagColour + "\"/>");
    }
    add("</g>\n");
  }

  // The wave axis: wave 1 and every multiple of a nice step.
  const size_t every = static_cast<size_t>(NiceStep(static_cast<double>(waveCount) / 10, false));
  add("<g font-size=\"12\" fill=\"#444444\" text-anchor=\"middle\">\n");
  // From 1 the loop jumps to `every` itself, so 250 waves get 1, 50, 100, 150, 200, 250 instead of
  // 51, 101 and so on. When `every` is 1 it must add instead, or w would stay 1 for ever.
  for (size_t w = 1; w <= waveCount; w = w == 1 && every > 1 ? every : w + every) {
    const double centre = (x(w - 1) + x(w)) / 2;
    add("<line x1=\"" + Number(centre) + "\" x2=\"" + Number(centre) + "\" y1=\"" + Number(kBottom) + "\" y2=\"" +
        Number(kBottom + 5) + "\" stroke=\"#444444\"/>");
    add("<text x=\"" + Number(centre) + "\" y=\"" + Number(kBottom + 20) + "\">" + std::to_string(w) + "</text>\n");
  }
  add("</g>\n");
  add("<text x=\"" + Number(kLeft + kPlotWidth) + "\" y=\"" + Number(kBottom + 38) +
      "\" font-size=\"13\" fill=\"#444444\" text-anchor=\"end\">" + EncodeUtf8(u"波") + "</text>\n");

  add("<g font-size=\"13\" fill=\"#1a1a1a\">\n");
  for (const Key& key : legend) {
    if (key.flag)
      add("<path d=\"M" + Number(key.x + 2) + " " + Number(key.y + 6) + "v-14l9 4l-9 4\" stroke=\"" + key.colour +
          "\" stroke-width=\"1.5\" fill=\"" + key.colour + "\"/>");
    else
      add("<rect x=\"" + Number(key.x) + "\" y=\"" + Number(key.y - 10) + "\" width=\"12\" height=\"12\" fill=\"" +
          key.colour + "\"/>");
    add("<text x=\"" + Number(key.x + 18) + "\" y=\"" + Number(key.y) + "\">" + key.label + "</text>\n");
  }
  add("</g>\n</svg>\n");
  return svg;
}

std::optional<std::string> ChartOfLevel(const CompiledLevel& level) {
  const LevelRecords records = DecodeRecords(level);
  if (!records.waveList) return std::nullopt;
  const auto waves = SplitWaves(*records.waveList);
  if (!waves) return std::nullopt;
  return WaveChartSvg(level.levelName, *waves);
}

std::string ChartOfDescription(const DescribedLevel& level) {
  // A missing document only leaves the name empty; the waves are still drawn.
  const auto waves = SplitWaves(level.waveList);
  return WaveChartSvg(level.document ? level.document->LevelName() : std::u16string(), waves ? *waves : Waves());
}
