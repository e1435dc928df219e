// What a tool that reports on every line (lint) needs of the zombies' lines a
// stream compiles as they pass and keeps nowhere: whether they came strictly
// in order (so none repeats a key), where each wave's first line stood, and
// the few lines a read has more to say of (a value cut, a row that does not
// read as the number written, a type that names no zombie).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/format_rules.h"
#include "description/wave_compile.h"
#include "description/wave_keys.h"
#include "text/cp936.h"

class WaveLineNotes {
 public:
  struct Noted {
    wave_keys::Parts parts;
    uint32_t line;
    std::string key, value;  // GBK; the value as a read returns it
    bool cut;
    bool unknownName;  // a type that names no zombie
    // Of a decoded file, the value as it holds it (what GBK lacks too), when not cut.
    std::optional<std::u16string> text;
  };

  WaveLineNotes() : firstLines(WaveCompile::kWaveLimit, 0) {}

  // A zombie's line of the wave section, in file order: its key and value
  // as the text holds them, and the value as a read returns it (GBK, cut
  // when `cut`); `unknownName`: the list took it as a type that names no zombie.
  template <typename Char>
  void Line(const wave_keys::Parts& parts, std::basic_string_view<Char> key, std::basic_string_view<Char> value,
            std::string_view read, bool cut, bool unknownName, uint32_t line) {
    const uint64_t at = (parts.wave << 33 | parts.zombie << 1 | (parts.row ? 1 : 0)) + 1;
    if (at <= last) inOrder = false;
    last = at;
    if (firstLines[parts.wave] == 0) firstLines[parts.wave] = line;
    if (cut || unknownName || (parts.row && !read.empty() && !ReadsAsWritten(RowRule(), ParseProfileInt(read))))
      Note(parts, key, value, read, cut, unknownName, line);
  }

  // Each key greater than the one before.
  bool InOrder() const { return inOrder; }
  // The line of the first zombie of `wave`, else 0; waves below WaveCompile::kWaveLimit.
  const std::vector<uint32_t>& FirstLines() const { return firstLines; }
  // In file order.
  const std::vector<Noted>& Notes() const { return noted; }

 private:
  static const KeyRule& RowRule() {
    static const KeyRule& rule = RuleOfKind(KeyKind::kWaveZombieRow);
    return rule;
  }
  template <typename Char>
  [[gnu::noinline]] void Note(const wave_keys::Parts& parts, std::basic_string_view<Char> key,
                              std::basic_string_view<Char> value, std::string_view read, bool cut, bool unknownName,
                              uint32_t line) {
    Noted note{parts, line, {}, std::string(read), cut, unknownName, std::nullopt};
    if constexpr (sizeof(Char) == 1) {
      note.key.assign(key);
      // As the whole file reads it: a lead byte without its second is '?',
      // told before the cut, which may part a pair.
      note.value.assign(value.substr(0, read.size() + 1));
      ReplaceLoneLeadBytes(note.value.data(), note.value.size());
      note.value.resize(read.size());
    } else {
      note.key = WideToAnsi(key);
      if (!cut) note.text.emplace(value);
    }
    noted.push_back(std::move(note));
  }

  bool inOrder = true;
  uint64_t last = 0;  // of the last line: (wave, zombie, row) in one number, plus one
  std::vector<uint32_t> firstLines;
  std::vector<Noted> noted;
};
