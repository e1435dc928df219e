/*
 * Checks both dump forms on levels that are serialized in memory and read back, and on example
 * files from the source tree. The first test feeds control characters through the texts and
 * expects them written out as escapes. The second cuts a file short and expects the texts read so
 * far, followed by the damage. The last compares whole dumps byte for byte, so any change of
 * wording or layout shows there.
 */
#include "report/dump.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "text/visible_text.h"

namespace {

// std::get throws if the reader returns its other alternative, so a cut file must still come back
// as a CompiledLevel for these tests to go on.
CompiledLevel Read(const std::vector<uint8_t>& file) { return std::get<CompiledLevel>(ReadCompiledLevel(file)); }

// A name that, shown raw, would erase the checksum line and print its own.
constexpr std::u16string_view kForgedName = u"\r\x1B[1A\x1B[2Kchecksum: 0x00000000 (valid)\a\u009B2J\x7F";

// The description and author carry control characters too, so texts other than the name are
// covered.
std::vector<uint8_t> LevelNamed(std::u16string_view name) {
  const LevelDocument doc(std::u16string(name), u"line\x1B]0;title\x07", u"0.16j", u"\x85");
  return doc.Serialize(7);
}

TEST(DumpTest, ControlCharactersFromTheFileNeverReachTheTerminal) {
  const std::u16string text = DumpText(Read(LevelNamed(kForgedName)));
  // The line feed is exempt because the dump ends its own lines with it.
  for (const char16_t u : text) EXPECT_TRUE(u == u'\n' || !IsControlUnit(u)) << static_cast<int>(u);
  EXPECT_NE(text.find(u"关卡名：\\x0D\\x1B[1A\\x1B[2Kchecksum: 0x00000000 (valid)\\x07\\u009B2J\\x7F\n"),
            std::u16string::npos)
      << Utf8(text);
  EXPECT_NE(text.find(u"关卡简介：line\\x1B]0;title\\x07\n"), std::u16string::npos);
  EXPECT_NE(text.find(u"作者名：\\u0085\n"), std::u16string::npos);
  EXPECT_NE(DumpText(Read(LevelNamed(kForgedName)), Language::kEnglish).find(u"author: \\u0085\n"),
            std::u16string::npos);

  const std::string json = DumpJson(Read(LevelNamed(kForgedName)));
  // Without the cast, bytes of Chinese text would be negative where char is signed and would fail
  // the comparison.
  for (const char c : json) EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F));
  // The loop above lets bytes from 0x80 up pass, so an encoded C1 character needs its own check.
  EXPECT_EQ(json.find("\xC2\x9B"), std::string::npos);  // C1 in UTF-8
  EXPECT_NE(json.find(R"("levelName": "\u000d\u001b[1A\u001b[2Kchecksum: 0x00000000 (valid)\u0007\u009b2J\u007f")"),
            std::string::npos)
      << json;
}

TEST(DumpTest, ADamagedFileShowsWhatWasReadThenWhatIsWrong) {
  std::vector<uint8_t> file = LevelNamed(u"N");
  // The uncut file is checked first, so the damage found later can only come from the cut.
  const std::string intactJson = DumpJson(Read(file));
  EXPECT_NE(intactJson.find("\"valid\": true"), std::string::npos);
  EXPECT_NE(intactJson.find(",\n  \"damage\": null\n}\n"), std::string::npos) << intactJson;

  // Cut inside the description: the name and version are shown, nothing after them.
  file.resize(26 + 3 + 7 + 1 + 3 + 4);
  const CompiledLevel level = Read(file);
  const std::u16string text = DumpText(level);
  EXPECT_NE(text.find(u"校验和："), std::u16string::npos);
  // The file now has 44 bytes, yet the offset expected is 37: damage is reported seven bytes
  // before the cut, not at the end of the data.
  EXPECT_NE(text.find(u"关卡名：N\n版本：0.16j\n损坏：字节 37：关卡简介没有写完整"), std::u16string::npos)
      << Utf8(text);
  EXPECT_EQ(text.find(u"作者名"), std::u16string::npos);
  EXPECT_NE(DumpText(level, Language::kEnglish).find(u"level name: N\nversion: 0.16j\ndamage: byte 37: "),
            std::u16string::npos);
  const std::string json = DumpJson(level);
  EXPECT_NE(
      json.find("\"version\": \"0.16j\",\n  \"blocks\": [],\n  \"damage\": {\"offset\": 37, \"message\": \"关卡简介"),
      std::string::npos)
      << json;
  // A text that was not read has no key at all, rather than an empty or null value.
  EXPECT_EQ(json.find("\"description\""), std::string::npos);
}

// The committed dumps beside the examples are what dump shows of them (in
// Chinese); after a deliberate change they are made again with
// `LANGUAGE=zh_CN lvbtool dump [--json] X.lvb`.
TEST(DumpTest, TheExamplesDumpsAreTheCommittedOnes) {
  for (const std::string name : {"demo", "large"}) {
    const std::string base = DIY2LVB_SOURCE_DIR "/examples/" + name;
    const CompiledLevel level = Read(ReadBytes(base + ".lvb"));
    const auto text = ReadBytes(base + ".dump.txt"), json = ReadBytes(base + ".dump.json");
    EXPECT_EQ(Utf8(DumpText(level)), std::string(text.begin(), text.end())) << name;
    EXPECT_EQ(DumpJson(level), std::string(json.begin(), json.end())) << name;
  }
}

}  // namespace
