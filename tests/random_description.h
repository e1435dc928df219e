// Random descriptions for tests that hold two courses of one rule to each
// other, and the encodings an editor saves them in.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "description/name_tables.h"
#include "test_support.h"
#include "text/cp936.h"

// Descriptions of every shape the wave rule has an answer for: zombies in
// order and not, repeated keys, gaps, empty and unknown types, rows before
// their types, keys that only look like wave keys, wave keys in another
// section, a second wave section, quotes, blanks, NULs, every kind of line
// end.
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
      if (Chance(10)) lines.push_back(u"第1波僵尸1类型=" + Pick(ZombieNames));  // a wave key of another section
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
        const std::u16string row = u"行数=" + (Chance(10)  ? u"-1"
                                               : Chance(5) ? u"0x1F"
                                               : Chance(3) ? u"-7"
                                               : Chance(2) ? u"99999999999"
                                                           : Number(0, 5));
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
inline std::string WithStrayLeadBytes(std::string gbk, uint32_t seed) {
  std::mt19937 random(seed);
  for (int i = 0; i < 12 && !gbk.empty(); ++i)
    gbk.insert(gbk.begin() + static_cast<ptrdiff_t>(random() % (gbk.size() + 1)),
               static_cast<char>(0x81 + random() % 0x7E));
  return gbk;
}

// The encodings a description comes in, as an editor saves it.
inline std::vector<std::pair<std::string, std::string>> Encoded(std::u16string_view text, uint32_t seed) {
  return {{"GBK", Gbk(text)},
          {"GBK with stray lead bytes", WithStrayLeadBytes(Gbk(text), seed)},
          {"UTF-8", Utf8(text)},
          {"UTF-8 with a mark", "\xEF\xBB\xBF" + Utf8(text)},
          {"UTF-16LE", Utf16(text, true)},
          {"UTF-16BE", Utf16(text, false)}};
}
