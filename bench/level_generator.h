// Seeded descriptions of any size, for the benchmarks.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "description/keys.h"
#include "description/name_tables.h"
#include "description/wave_keys.h"

// A GBK description with `waves` waves of `zombies` zombies each, the same
// bytes for the same arguments.
inline std::string GenerateLevel(int waves, int zombies, uint32_t seed = 20261221) {
  std::mt19937 random(seed);
  std::string out;
  // Two lines are allowed for at 52 bytes a zombie. The casts come before the product, so it isn't
  // computed in int.
  out.reserve(static_cast<size_t>(waves) * static_cast<size_t>(zombies) * 52 + 512);
  const auto line = [&](std::string_view key, std::string_view value) {
    out.append(key).append("=").append(value).append("\r\n");
  };
  out.append("[").append(keys::kFileInformation).append("]\r\n");
  line(keys::kLevelName, "Benchmark");
  line(keys::kAuthor, "bench");
  line(keys::kDescription, "generated<br/>level");
  out.append("[").append(keys::kBasicInformation).append("]\r\n");
  // Needs a scene table of at least five rows.
  line(keys::kScene, SceneNames.Rows()[4].name);
  line(keys::kDifficulty, "Hard");
  line(keys::kStartingSun, "150");
  out.append("[").append(keys::kWaveInformation).append("]\r\n");
  line(keys::kWaveCount, std::to_string(waves));
  const auto& zombieRows = ZombieNames.Rows();
  // Waves and zombies are numbered from 1. A count of zero leaves the loop empty, though the wave
  // count line is still written.
  for (int w = 1; w <= waves; ++w) {
    for (int z = 1; z <= zombies; ++z) {
      const std::string prefix = WaveZombieKey(w, z);
      // The raw engine with a modulo is used because the standard fixes mt19937's sequence but not
      // what its distributions return. Type is drawn before row, in separate statements; swapping
      // them would change the bytes for a given seed.
      line(prefix + std::string(keys::kTypeSuffix), zombieRows[random() % zombieRows.size()].name);
      line(prefix + std::string(keys::kRowSuffix), std::to_string(random() % 5));
    }
  }
  out.append("[").append(keys::kCardInformation).append("]\r\n");
  line(keys::kSlotCount, "6");
  return out;
}
