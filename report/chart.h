// A picture of a level's waves: zombies per wave stacked by type, as SVG.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiled/level_reader.h"
#include "description/read_description.h"
#include "description/wave_list.h"

using Waves = std::vector<std::vector<WaveEntry>>;  // each wave's zombies, without the markers

// What the chart's subtitle says of a level.
struct WaveTotals {
  size_t waves = 0;
  int64_t zombies = 0;
  size_t flagWaves = 0;  // waves with a flag zombie
};
WaveTotals CountWaves(const Waves& waves);

// Up to this many waves get a bar each; a longer level is drawn in groups of
// 2, 5, 10, 20, ... waves, each bar the group's mean per wave.
inline constexpr size_t kMaxChartBars = 100;

// The chart as SVG text in UTF-8, the same bytes on every platform.
std::string WaveChartSvg(std::u16string_view levelName, const Waves& waves);

// The chart of a compiled level; nullopt when its wave list is not a sequence of waves.
std::optional<std::string> ChartOfLevel(const CompiledLevel& level);
// The chart of a description the section steps read through.
std::string ChartOfDescription(const DescribedLevel& level);
