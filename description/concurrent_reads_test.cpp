// Two readers on one const file at once. In the threadsan preset (make
// tsan) a race between them fails the run; in every build each must read
// what a reader alone reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description/description_file.h"
#include "description/read_description.h"
#include "test_support.h"
#include "text/unicode.h"

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#include <thread>
#define DIY2LVB_HAS_THREADS 1
#endif

namespace {

#ifdef DIY2LVB_HAS_THREADS
// What one reader takes from the file: the compiled level, and a walk, a
// line and a text of its own.
std::vector<uint8_t> ReadAll(const DescriptionFile& file) {
  DescribedLevel level;
  if (ReadDescription(file, level)) return {};
  std::vector<uint8_t> out = *CompiledFile(*level.document, [] { return 1234; });
  file.ForEachEntry(
      [&](const DescriptionFile::SectionAt& s) { out.push_back(static_cast<uint8_t>(s.line)); },
      [&](const DescriptionFile::EntryAt& e) { out.push_back(static_cast<uint8_t>(e.line + e.value.size())); });
  out.push_back(static_cast<uint8_t>(*file.LineOf(Gbk(u"波数信息"), Gbk(u"第3波僵尸2行数"))));
  for (const char16_t unit : file.ReadProfileText(Gbk(u"文件信息"), Gbk(u"关卡简介")))
    out.push_back(static_cast<uint8_t>(unit));
  return out;
}
#endif

TEST(ConcurrentReadsTest, TwoReadersOfOneFileReadWhatEachReadsAlone) {
#ifndef DIY2LVB_HAS_THREADS
  GTEST_SKIP() << "no threads in this build";
#else
  std::u16string text =
      u"[文件信息]\n关卡名=a\n作者名=b\n关卡简介=c<br/>d\n[基础信息]\n关卡背景=枫威湖\n关卡难度=Easy\n"
      u"[波数信息]\n关卡总波数=300\n";
  for (int wave = 1; wave <= 300; ++wave)
    for (int zombie = 1; zombie <= 8; ++zombie) {
      const std::u16string key = u"第" + DecimalText(wave) + u"波僵尸" + DecimalText(zombie);
      text += key + u"类型=普通僵尸\n" + key + u"行数=" + DecimalText(zombie % 5 + 1) + u"\n";
    }
  text += u"[卡片信息]\n卡槽卡片=豌豆射手,向日葵\n";
  // A GBK file and a decoded one take different roads through the index.
  const DescriptionFile files[] = {GbkDescription(text), DescriptionFile::FromBytes(Utf16(text, true))};
  for (const DescriptionFile& file : files) {
    const std::vector<uint8_t> alone = ReadAll(file);
    ASSERT_FALSE(alone.empty());
    std::vector<uint8_t> first, second;
    std::thread a([&] {
      for (int i = 0; i < 3; ++i) first = ReadAll(file);
    });
    std::thread b([&] {
      for (int i = 0; i < 3; ++i) second = ReadAll(file);
    });
    a.join();
    b.join();
    EXPECT_EQ(first, alone);
    EXPECT_EQ(second, alone);
  }
#endif
}

}  // namespace
