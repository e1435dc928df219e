/*
 * Checks that positions and line parts agree between independent readings of the same text.
 * TextDocument is tested on fixed examples, then serves together with a freshly built LineStarts
 * as the reference for one kept through random edits. The DescriptionLines tests compare the spans
 * found in a UTF-8 line with what DescriptionFile reads from the same line in GBK.
 */
#include "lvbtool/lsp/text_document.h"

#include <gtest/gtest.h>

#include <random>

#include "description/description_file.h"
#include "lvbtool/lsp/description_lines.h"
#include "test_support.h"
#include "text/cp936.h"
#include "text/unicode.h"

namespace {

TEST(TextDocumentTest, LinesEndAsTheReaderEndsThem) {
  const TextDocument d("a\r\nb\rc\n\nd");
  ASSERT_EQ(d.LineCount(), 5u);
  EXPECT_EQ(d.Line(0), "a");
  EXPECT_EQ(d.Line(1), "b");
  EXPECT_EQ(d.Line(2), "c");
  EXPECT_EQ(d.Line(3), "");
  EXPECT_EQ(d.Line(4), "d");
  EXPECT_EQ(d.Line(9), "");
  // A final line end opens one more, empty line.
  EXPECT_EQ(TextDocument("x\n").LineCount(), 2u);
}

TEST(TextDocumentTest, LineStartsFollowEditsAsAFreshReadingSees) {
  // Random edits of texts made of line ends of every kind: a CR and an LF
  // brought together or apart by an edit, lines joined and split. After each,
  // the starts kept must be those of the text read afresh, and offsets alike.
  std::mt19937 random(7);
  // The fixed seed repeats the same edits on every run, so the round and edit numbers in a failure
  // message are enough to find it again.
  const std::string_view pieces[] = {"\r", "\n", "\r\n", "a", "关", "😀", "\n\n", "bc"};
  const auto some = [&](size_t n) {
    std::string t;
    for (size_t i = 0; i < n; ++i) t += pieces[random() % std::size(pieces)];
    return t;
  };
  for (int round = 0; round < 300; ++round) {
    std::string text = some(random() % 20);
    LineStarts kept(text);
    for (int edit = 0; edit < 20; ++edit) {
      // Offsets are bytes, so an edit may cut a character in half; both classes must still agree
      // on the malformed text that leaves.
      const size_t from = random() % (text.size() + 1);
      // The first modulo keeps the removal within the text, the second caps it at 5 bytes: with 10
      // bytes and `from` 8, it removes 0 to 2.
      const size_t removed = random() % (text.size() - from + 1) % 6;
      const std::string inserted = some(random() % 3);
      text.replace(from, removed, inserted);
      // Replaced reads the text as it is after the edit, so the replacement has to come first.
      kept.Replaced(text, from, removed, inserted.size());
      const LineStarts fresh(text);
      ASSERT_EQ(kept.Starts(), fresh.Starts()) << "round " << round << " edit " << edit;
      const TextDocument document(text);
      ASSERT_EQ(kept.Count(), document.LineCount());
      // Runs one line past the last, where both must clamp to the text's size.
      for (uint32_t line = 0; line <= document.LineCount(); ++line)
        for (uint32_t column : {0u, 1u, 2u, 5u})
          for (const auto encoding : {PositionEncoding::kUtf16, PositionEncoding::kUtf8})
            ASSERT_EQ(kept.Offset(text, {line, column}, encoding), document.Offset({line, column}, encoding));
    }
  }
}

TEST(TextDocumentTest, ColumnsInUtf16AndUtf8) {
  // 关 is 3 bytes and 1 unit, 😀 4 bytes and 2 units.
  const TextDocument d("x\n关😀=a");
  struct Case {
    size_t byte;
    uint32_t utf16;
  };
  // Each case is a character boundary: 关 ends at byte 3 and unit 1, 😀 at 7 and 3, then = and a add
  // one of each.
  for (const Case c : {Case{0, 0}, Case{3, 1}, Case{7, 3}, Case{8, 4}, Case{9, 5}}) {
    EXPECT_EQ(d.Column(1, c.byte, PositionEncoding::kUtf16), c.utf16) << c.byte;
    EXPECT_EQ(d.Byte(1, c.utf16, PositionEncoding::kUtf16), c.byte) << c.utf16;
    EXPECT_EQ(d.Column(1, c.byte, PositionEncoding::kUtf8), c.byte);
    EXPECT_EQ(d.Byte(1, static_cast<uint32_t>(c.byte), PositionEncoding::kUtf8), c.byte);
  }
  // Inside a character: its start. Past the end: the end.
  EXPECT_EQ(d.Byte(1, 2, PositionEncoding::kUtf16), 3u);
  EXPECT_EQ(d.Byte(1, 1, PositionEncoding::kUtf8), 0u);
  EXPECT_EQ(d.Byte(1, 99, PositionEncoding::kUtf16), 9u);
  EXPECT_EQ(d.Offset({1, 3}, PositionEncoding::kUtf16), 9u);
  EXPECT_EQ(d.Offset({7, 0}, PositionEncoding::kUtf16), d.Text().size());
}

TEST(DescriptionLinesTest, PartsAreWhatTheReaderReads) {
  // Each line alone, under a section: the key and value the reader finds
  // must be the spans' text.
  for (const std::u16string line : {u"  关卡名 \t= 迷雾 ", u"a=b=c", u"k", u"k=", u"=v", u"\x1a键\x0b=\x0c值\x1a",
                                    u"k=\"引号\"", u"k='单引号'", u"k=\"不成对'", u";注释=1", u"键　=值"}) {
    const std::string utf8 = EncodeUtf8(line);
    const DescriptionLine parts = ReadDescriptionLine(utf8);
    ASSERT_EQ(parts.kind, DescriptionLine::Kind::kEntry) << utf8;
    // The added section header gives the entry a section to belong to; `back()` picks it.
    const DescriptionFile file = GbkDescription(u"[s]\n" + line + u"\n");
    const auto entries = file.Sections().back().entries;
    ASSERT_EQ(entries.size(), 1u) << utf8;
    // The spans index UTF-8 while the reader holds GBK, so the text is converted before comparing.
    EXPECT_EQ(Gbk(DecodeUtf8Lenient(utf8.substr(parts.name.begin, parts.name.end - parts.name.begin))), entries[0].key);
    const std::string value = utf8.substr(parts.value.begin, parts.value.end - parts.value.begin);
    EXPECT_EQ(Gbk(DecodeUtf8Lenient(value)), entries[0].value) << utf8;
  }
  for (const std::u16string line : {u"[基础信息]", u" [ 基础信息 ] 注释", u"[a]b]"}) {
    const std::string utf8 = EncodeUtf8(line);
    const DescriptionLine parts = ReadDescriptionLine(utf8);
    ASSERT_EQ(parts.kind, DescriptionLine::Kind::kSection) << utf8;
    EXPECT_EQ(Gbk(DecodeUtf8Lenient(utf8.substr(parts.name.begin, parts.name.end - parts.name.begin))),
              GbkDescription(line + u"\nk=v\n").Sections().back().name);
  }
  // A NUL ends the name or value it stands in.
  for (const std::u16string& line : {std::u16string(u"k\0x=v", 5), std::u16string(u"k=v\0w", 5)}) {
    // The explicit length 5 keeps the characters after the NUL, where a plain literal would be
    // cut.
    const std::string utf8 = EncodeUtf8(line);
    const DescriptionLine parts = ReadDescriptionLine(utf8);
    const auto entry = GbkDescription(u"[s]\n" + line + u"\n").Sections().back().entries.at(0);
    // These lines are ASCII, the same bytes in UTF-8 and GBK, so no conversion is needed.
    EXPECT_EQ(utf8.substr(parts.name.begin, parts.name.end - parts.name.begin), entry.key);
    EXPECT_EQ(utf8.substr(parts.value.begin, parts.value.end - parts.value.begin), entry.value);
  }
  // Without a closing bracket the line is no section header.
  EXPECT_EQ(ReadDescriptionLine("[no close").kind, DescriptionLine::Kind::kEntry);
  EXPECT_EQ(ReadDescriptionLine(" \t ").kind, DescriptionLine::Kind::kBlank);
}

TEST(DescriptionLinesTest, ItemsSplitAtAsciiCommasInsideQuotes) {
  const std::string line = EncodeUtf8(u"k=\"荷叶,，向日葵,\"");
  const DescriptionLine parts = ReadDescriptionLine(line);
  const auto items = ValueItems(line, parts.value);
  // Two ASCII commas make three items: the fullwidth comma stays in the second, and the comma
  // before the closing quote leaves an empty third.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(line.substr(items[0].begin, items[0].end - items[0].begin), EncodeUtf8(u"荷叶"));
  EXPECT_EQ(line.substr(items[1].begin, items[1].end - items[1].begin), EncodeUtf8(u"，向日葵"));
  EXPECT_TRUE(items[2].Empty());
}

}  // namespace
