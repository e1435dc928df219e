#include "lvbtool/lsp/edited_text.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(EditedTextTest, TheGbkFormKeptThroughEditsIsTheFormOfTheText) {
  // Random edits in both units over CJK, emoji (no GBK form: "?"), a
  // character GBK lacks, ASCII and every kind of line end: after each, the
  // GBK form kept is the text's form made afresh, line for line.
  std::mt19937 random(11);
  const std::string_view pieces[] = {"\r", "\n", "\r\n", "a=", "关卡", "😀", "€", "[波数信息]", "ⅰ"};
  const auto some = [&](size_t n) {
    std::string t;
    for (size_t i = 0; i < n; ++i) t += pieces[random() % std::size(pieces)];
    return t;
  };
  for (int round = 0; round < 200; ++round) {
    EditedText text(some(random() % 12));
    for (int edit = 0; edit < 15; ++edit) {
      const uint32_t lines = static_cast<uint32_t>(text.Lines().Count());
      const Position start{static_cast<uint32_t>(random() % (lines + 1)), static_cast<uint32_t>(random() % 6)};
      const Position end{start.line + static_cast<uint32_t>(random() % 2), static_cast<uint32_t>(random() % 6)};
      const auto encoding = random() % 2 ? PositionEncoding::kUtf16 : PositionEncoding::kUtf8;
      const std::string before = text.Utf8();
      const std::string inserted = some(random() % 3);
      text.Replace(start, end, inserted, encoding);
      ASSERT_EQ(text.Gbk(), GbkForm(text.Utf8())) << "round " << round << " edit " << edit;
      ASSERT_EQ(text.Lines().Starts(), LineStarts(text.Utf8()).Starts());
      // The edit is the one asked for: what TextDocument says the range is.
      const TextDocument old(before);
      const size_t from = old.Offset(start, encoding), to = std::max(from, old.Offset(end, encoding));
      ASSERT_EQ(text.Utf8(), before.substr(0, from) + inserted + before.substr(to));
    }
  }
}

}  // namespace
