/*
 * Pins down how description files, INI-like text of sections and keys, are parsed and read back.
 * Most tests build raw bytes in memory, hand them to DescriptionFile::FromBytes and query the
 * result by section and key names given in GBK, whatever the encoding of the bytes. Table-driven
 * suites cover the parsing rules and the integer rules. The encoding suites demand that one text
 * gives the same values, cuts and compiled level in each encoding. The remaining tests cover line
 * numbers, opening by path, large inputs and malformed bytes.
 */
#include "description/description_file.h"

#include <gtest/gtest.h>

#include <random>

#include "description/name_tables.h"
#include "description/read_description.h"
#include "test_support.h"
#include "text/unicode.h"

namespace {

// One read and its expected result. The fields are std::string rather than C strings because some
// cases carry NUL bytes inside the file; those are built with an explicit length, since a plain
// literal would end at its first NUL.
struct ReadCase {
  const char* name;
  std::string file;     // the file's bytes
  std::string section;  // GBK
  std::string key;      // GBK
  std::string value;    // what the read returns (GBK)
};

// GoogleTest finds this by argument-dependent lookup and prints the short name in place of a byte
// dump of the whole struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadProfileStringTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadProfileStringTest, ReturnsTheValue) {
  const ReadCase& c = GetParam();
  const DescriptionFile file = DescriptionFile::FromBytes(c.file);
  // Compared as hex, so that a failure shows the exact GBK bytes, control characters and blanks
  // included, rather than text a terminal may garble.
  EXPECT_EQ(ToHex(file.ReadProfileString(c.section, c.key)), ToHex(c.value));
}

// The section ("file information") and key ("level name") that the line and white space cases ask
// for, except where a case names its own.
const std::string kS = Gbk(u"文件信息");
const std::string kK = Gbk(u"关卡名");
std::string Line(std::u16string_view text) { return Gbk(text); }

// An absent section, an absent key, an empty file and an empty value all read as the empty string,
// so a caller of ReadProfileString cannot tell them apart. In lone_cr the wanted key is on the
// third line, which exists only if a CR without LF ends a line.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadProfileStringTest,
    testing::Values(ReadCase{"crlf", Line(u"[文件信息]\r\n关卡名=甲\r\n"), kS, kK, Gbk(u"甲")},
                    ReadCase{"lone_cr", Line(u"[文件信息]\r关卡名=甲\r作者名=乙"), kS, Gbk(u"作者名"), Gbk(u"乙")},
                    ReadCase{"no_final_newline", Line(u"[文件信息]\n关卡名=甲"), kS, kK, Gbk(u"甲")},
                    ReadCase{"blank_lines", Line(u"\n \t\n[文件信息]\n\n\n关卡名=甲\n"), kS, kK, Gbk(u"甲")},
                    ReadCase{"missing_key", Line(u"[文件信息]\n作者名=甲\n"), kS, kK, ""},
                    ReadCase{"missing_section", Line(u"[基础信息]\n关卡名=甲\n"), kS, kK, ""},
                    ReadCase{"empty_file", "", kS, kK, ""},
                    ReadCase{"empty_value", Line(u"[文件信息]\n关卡名=\n"), kS, kK, ""}));

// Blanks are stripped around the header's name, the key and the value, and the set includes 0B, 0C
// and 1A besides space and tab. The blank between the two characters of the value stays. The
// ideographic space is a two-byte GBK character and is kept, as are control bytes such as 01 and
// 02.
INSTANTIATE_TEST_SUITE_P(WhiteSpace, ReadProfileStringTest,
                         testing::Values(ReadCase{"trimmed_everywhere",
                                                  Gbk(u" \t[ 文件信息 ]\n \x0B关卡名 \x0C=\x1A 甲 乙 \t\n"), kS, kK,
                                                  Gbk(u"甲 乙")},
                                         ReadCase{"ideographic_space_kept", Gbk(u"[文件信息]\n关卡名=\u3000甲\u3000\n"),
                                                  kS, kK, Gbk(u"\u3000甲\u3000")},
                                         ReadCase{"other_control_kept", "[a]\nk=\x01v\x02\n", "a", "k", "\x01v\x02"}));

// A header's name runs to the last closing bracket, so "[ab]cd]x" names "ab]cd" and the x is
// dropped. Bytes are judged as GBK characters: a second byte that equals a bracket or a letter is
// part of its pair and neither closes a header nor folds case. A later section whose name folds to
// an earlier one is never searched, so its key j reads as empty.
INSTANTIATE_TEST_SUITE_P(Sections, ReadProfileStringTest,
                         testing::Values(ReadCase{"text_after_last_bracket", "[ab]cd]x\nk=v\n", "ab]cd", "k", "v"},
                                         ReadCase{"bracket_line_without_close_is_entry", "[a]\n[k=v\n", "a", "[k", "v"},
                                         ReadCase{"first_section_wins", "[a]\nk=1\n[b]\n[A]\nk=2\nj=3\n", "a", "j", ""},
                                         ReadCase{"second_byte_5d_is_no_bracket",  // 乗 is 81 5D
                                                  "[\x81\x5D]\nk=v\n", "\x81\x5D", "k", "v"},
                                         ReadCase{"entries_before_any_header", "k=v\n[a]\nk=w\n", "a", "k", "w"},
                                         ReadCase{"case_folds_ascii_only", "[Section]\nKEY=v\n", "sECTION", "key", "v"},
                                         ReadCase{"second_byte_letter_not_folded",  // 丄 is 81 41, 乤 would be 81 61
                                                  "[a]\n\x81\x41=v\n", "a", "\x81\x61", ""}));

// The cases fix the order of the steps: split at the first equals sign, trim, cut at the first
// NUL, then remove quotes. For "ab NUL cd" inside quotes, the cut leaves a quote and ab, which no
// longer has a closing quote, so the opening one stays. With the NUL after the closing quote, the
// cut leaves a matched pair and the result is ab. Trimming before the cut is what keeps the blank
// in "ab ".
INSTANTIATE_TEST_SUITE_P(
    Entries, ReadProfileStringTest,
    testing::Values(ReadCase{"split_at_first_equals", "[a]\nk=v=w\n", "a", "k", "v=w"},
                    ReadCase{"no_equals_is_empty_value_and_wins", "[a]\nk\nk=v\n", "a", "k", ""},
                    ReadCase{"first_entry_wins_even_empty", "[a]\nk=\nk=v\n", "a", "k", ""},
                    ReadCase{"no_comments", "[a]\n;k=v\n#j=w\nm=x;y\n", "a", ";k", "v"},
                    ReadCase{"hash_is_ordinary", "[a]\n#j=w\n", "a", "#j", "w"},
                    ReadCase{"semicolon_in_value", "[a]\nm=x;y\n", "a", "m", "x;y"},
                    ReadCase{"nul_ends_value", std::string("[a]\nk=ab\0cd\n", 12), "a", "k", "ab"},
                    ReadCase{"nul_ends_key_equals_still_splits", std::string("[a]\nk\0x=v\n", 11), "a", "k", "v"},
                    ReadCase{"nul_after_trimming_keeps_blank", std::string("[a]\nk=ab \0cd\n", 13), "a", "k", "ab "},
                    ReadCase{"nul_before_quote_removal", std::string("[a]\nk=\"ab\0cd\"\n", 15), "a", "k", "\"ab"},
                    ReadCase{"quotes_removed_after_nul", std::string("[a]\nk=\"ab\"\0cd\n", 15), "a", "k", "ab"}));

// One matching pair is removed, after trimming, so blanks inside the quotes survive. A lone quote
// is both the first and the last character of its value but is not a pair, and it stays.
INSTANTIATE_TEST_SUITE_P(Quotes, ReadProfileStringTest,
                         testing::Values(ReadCase{"double", "[a]\nk=\" v \"\n", "a", "k", " v "},
                                         ReadCase{"single", "[a]\nk='v'\n", "a", "k", "v"},
                                         ReadCase{"only_once", "[a]\nk=\"\"v\"\"\n", "a", "k", "\"v\""},
                                         ReadCase{"mismatched_kept", "[a]\nk=\"v'\n", "a", "k", "\"v'"},
                                         ReadCase{"lone_quote_kept", "[a]\nk=\"\n", "a", "k", "\""},
                                         ReadCase{"empty_quotes", "[a]\nk=\"\"\n", "a", "k", ""}));

// A lead byte with no valid second byte becomes a question mark, and the byte after it keeps its
// own meaning as line end, equals sign or blank. Pairs are taken from the left: B9 B9 B9 at the
// end of the file is one pair followed by a lone lead, hence the pair and a question mark. The
// single bytes 80 and FF pass through unchanged.
INSTANTIATE_TEST_SUITE_P(InvalidGbk, ReadProfileStringTest,
                         testing::Values(
                             // Windows would swallow the line feed after a lone lead byte and lose the next line.
                             ReadCase{"lead_before_line_feed_keeps_next_line", "[a]\nj=x\xB9\nk=v\n", "a", "k", "v"},
                             ReadCase{"lead_becomes_question_mark", "[a]\nj=x\xB9\n", "a", "j", "x?"},
                             ReadCase{"lead_before_equals", "[a]\nj\xB9=v\n", "a", "j?", "v"},
                             ReadCase{"lead_before_blank_in_header", "[a\xB9 ]\nk=v\n", "a?", "k", "v"},
                             ReadCase{"euro_and_f8f5", "[a]\nk=\x80\xFF\n", "a", "k", "\x80\xFF"},
                             ReadCase{"lead_at_the_end_of_the_file", "[a]\nk=x\xB9", "a", "k", "x?"},
                             ReadCase{"pair_at_the_end_of_the_file", "[a]\nk=x\xB9\xD8", "a", "k", "x\xB9\xD8"},
                             ReadCase{"two_leads_at_the_end_make_a_pair", "[a]\nk=\xB9\xB9\xB9", "a", "k",
                                      "\xB9\xB9?"}));

TEST(DescriptionFileTest, ValuesAreCutAtExactly20479Bytes) {
  // Both values exceed the limit. The quoted one shows that quotes go before the cut: were it cut
  // first, the closing quote would be lost and the result would begin with a quote followed by
  // 20478 letters.
  const std::string file = "[a]\nk=" + std::string(30000, 'x') + "\nq=\"" + std::string(30000, 'y') + "\"\n";
  const DescriptionFile d = DescriptionFile::FromBytes(file);
  EXPECT_EQ(d.ReadProfileString("a", "k"), std::string(20479, 'x'));
  EXPECT_EQ(d.ReadProfileString("a", "q"), std::string(20479, 'y'));  // quoted: the same length
}

TEST(DescriptionFileTest, CutInsideAPairLeavesTheLeadByteAndTheTextAQuestionMark) {
  // 20478 letters and one two-byte character make 20480 bytes, one over the limit, so the cut
  // keeps only the lead byte. The byte read returns that lead byte as it is; only the text read
  // turns it into a question mark.
  const std::string value = std::string(20478, 'x') + Gbk(u"关");
  const DescriptionFile d = DescriptionFile::FromBytes("[a]\nk=" + value + "\n");
  const std::string read = d.ReadProfileString("a", "k");
  EXPECT_EQ(read, value.substr(0, 20479));
  EXPECT_EQ(d.ReadProfileText("a", "k"), std::u16string(20478, u'x') + u"?");
}

// The same description in every encoding an editor may save it in.
class EncodingTest : public testing::TestWithParam<const char*> {};

// A name not tested for here falls through to UTF-16, with the flag true for "utf16le" alone, so a
// misspelt name raises no error.
std::string Encode(std::u16string_view text, std::string_view how) {
  if (how == "gbk") return Gbk(text);
  if (how == "utf8") return Utf8(text);
  if (how == "utf8bom") return "\xEF\xBB\xBF" + Utf8(text);
  return Utf16(text, how == "utf16le");
}

// The names asked for are GBK in each run. For a file held as UTF-16 they are converted before the
// comparison, so callers need not know the encoding of the file.
TEST_P(EncodingTest, NamesMatchAsTextAndValuesComeBackAsGbk) {
  const DescriptionFile d = DescriptionFile::FromBytes(
      Encode(u"[文件信息]\r\n关卡名=第一关\r\n[基础信息]\r\n关卡背景=枫威湖\r\n开始阳光=150\r\n", GetParam()));
  EXPECT_EQ(d.ReadProfileString(Gbk(u"文件信息"), Gbk(u"关卡名")), Gbk(u"第一关"));
  EXPECT_EQ(d.ReadProfileString(Gbk(u"基础信息"), Gbk(u"关卡背景")), Gbk(u"枫威湖"));
  EXPECT_EQ(d.ReadProfileInt(Gbk(u"基础信息"), Gbk(u"开始阳光"), 0), 150);
  EXPECT_EQ(d.ReadProfileText(Gbk(u"文件信息"), Gbk(u"关卡名")), u"第一关");
}

// Serves each TEST_P of EncodingTest, including those defined further down. The "gbk" run compares
// the GBK file with itself in the long-value tests and is the baseline for the others.
INSTANTIATE_TEST_SUITE_P(All, EncodingTest, testing::Values("gbk", "utf8", "utf8bom", "utf16le", "utf16be"));

TEST(DescriptionFileTest, UnicodeFilesKeepCharactersCodePage936Lacks) {
  for (const char* how : {"utf8", "utf16le"}) {
    // Text reads return the characters themselves, while byte reads go through GBK. There the
    // emoji has no form, and each half of its surrogate pair yields one question mark.
    const DescriptionFile d = DescriptionFile::FromBytes(Encode(u"[a]\nk=é😀\n", how));
    EXPECT_EQ(d.ReadProfileText("a", "k"), u"é😀") << how;
    EXPECT_EQ(d.ReadProfileString("a", "k"), "\xA8\xA6??") << how;  // é is A8 A6 in GBK
  }
}

std::u16string Repeat(std::u16string_view part, size_t times) {
  std::u16string out;
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

// A long value in a UTF-8 or UTF-16 file reads exactly as in the GBK file of
// the same text: every read, the cut included.
TEST_P(EncodingTest, LongValuesAreCutWhereTheGbkFileCutsThem) {
  // Each value passes 20479 bytes of GBK at a chosen spot. In the first, 4089 items of 5 bytes
  // make 20445, four of 7 bytes bring it to 20473, and the last name's 6 bytes end exactly at
  // 20479. In the last, 10000 bytes of text and 15000 blanks put the cut among the blanks; they
  // stay because trimming looks at the whole value, which ends in a character.
  const std::u16string values[] = {
      // The list ends in 坚果墙 at byte 20479; the x after it is cut off.
      Repeat(u"荷叶,", 4089) + Repeat(u"向日葵,", 4) + u"坚果墙x",
      std::u16string(20478, u'x') + u"关卡",                      // the cut halves 关
      std::u16string(20479, u'x') + u"关",                        // the cut falls just before 关
      Repeat(u"关", 10240),                                       // 20480 bytes: the last pair is halved
      u"12" + std::u16string(30000, u'3'),                        // a number
      Repeat(u"关", 5000) + std::u16string(15000, u' ') + u"尾",  // blanks at the cut stay
  };
  for (const std::u16string& value : values) {
    const std::u16string text = u"[a]\r\nk=" + value + u"\r\nafter=1\r\n";
    const DescriptionFile gbk = DescriptionFile::FromBytes(Gbk(text));
    const DescriptionFile other = DescriptionFile::FromBytes(Encode(text, GetParam()));
    const std::string read = gbk.ReadProfileString("a", "k");
    // Makes sure the value really reaches the limit; a shorter one would let the comparisons below
    // pass without testing the cut.
    ASSERT_EQ(read.size(), DescriptionFile::kMaxValueBytes) << value.size();
    EXPECT_EQ(other.ReadProfileString("a", "k"), read) << value.size();
    EXPECT_EQ(other.ReadProfileText("a", "k"), gbk.ReadProfileText("a", "k")) << value.size();
    // The default of -7 differs from the 0 that text without a number gives, so a key that was not
    // found cannot pass for a parsed value.
    EXPECT_EQ(other.ReadProfileInt("a", "k", -7), gbk.ReadProfileInt("a", "k", -7)) << value.size();
    // Index 1, because index 0 is the nameless section for entries before the first header,
    // present even when it is empty.
    EXPECT_EQ(other.Sections()[1].entries[0].value, read) << value.size();
    EXPECT_TRUE(other.Sections()[1].entries[0].valueCut) << value.size();
    // The line after the long value must still be found, so the part cut off is skipped and not
    // read as something else.
    EXPECT_EQ(other.ReadProfileInt("a", "after", 0), 1);
  }
}

// The GBK form of a character outside the BMP is "??": a cut between its
// halves keeps one '?', never half a surrogate pair.
TEST(DescriptionFileTest, UnicodeTextCutInsideASurrogatePairEndsInAQuestionMark) {
  for (const char* how : {"utf8", "utf16be"}) {
    const DescriptionFile d =
        DescriptionFile::FromBytes(Encode(u"[a]\nk=" + std::u16string(20478, u'x') + u"😀\n", how));
    EXPECT_EQ(d.ReadProfileString("a", "k"), std::string(20478, 'x') + "?") << how;
    EXPECT_EQ(d.ReadProfileText("a", "k"), std::u16string(20478, u'x') + u"?") << how;
  }
}

// What the readers make of long values (a list, a number, a text) is the
// same in every encoding: the compiled level is byte for byte the GBK one's.
TEST_P(EncodingTest, LongValuesCompileAsInTheGbkFile) {
  // One long value of each kind: a text whose cut halves a character, a number of 30002 digits,
  // and a list whose last name ends exactly at the limit, so that the x behind it is dropped.
  const std::u16string text = u"[文件信息]\r\n关卡名=长\r\n作者名=甲\r\n关卡简介=" + std::u16string(20478, u'x') +
                              u"关卡" + u"\r\n[基础信息]\r\n关卡背景=枫威湖\r\n关卡难度=Medium\r\n开始阳光=15" +
                              std::u16string(30000, u'0') +
                              u"\r\n[波数信息]\r\n关卡总波数=1\r\n第1波僵尸1类型=普通僵尸\r\n"
                              u"[卡片信息]\r\n禁用卡片=" +
                              Repeat(u"荷叶,", 4089) + Repeat(u"向日葵,", 4) + u"坚果墙x\r\n";
  // Fills the caller's level, which must outlive the call because it is inspected afterwards, and
  // returns its serialized bytes. A level without a document gives an empty vector instead of a
  // null dereference.
  const auto compile = [](const std::string& bytes, DescribedLevel& level) {
    const DescriptionFile file = DescriptionFile::FromBytes(bytes);
    EXPECT_FALSE(ReadDescription(file, level).has_value());
    return level.document ? level.document->Serialize(0) : std::vector<uint8_t>();
  };
  DescribedLevel gbkLevel, level;
  const std::vector<uint8_t> expected = compile(Gbk(text), gbkLevel);
  // Proves that the last card of the list survived the cut as a whole name and was disabled.
  // Without this, the byte comparison below could agree on a level that had lost the card in both
  // files.
  EXPECT_EQ(gbkLevel.cardInfo.allowedCards[LookupId(PlantNames, Gbk(u"坚果墙"))], 0);
  EXPECT_EQ(ToHex(compile(Encode(text, GetParam()), level)), ToHex(expected));
}

// Text of ASCII alone is reported as GBK. A byte order mark decides by itself, even with nothing
// after it.
TEST(DescriptionFileTest, DetectsEncodings) {
  EXPECT_EQ(DescriptionFile::FromBytes("[a]\nk=v\n").GetEncoding(), DescriptionFile::Encoding::kGbk);
  EXPECT_EQ(DescriptionFile::FromBytes(Gbk(u"[文件信息]")).GetEncoding(), DescriptionFile::Encoding::kGbk);
  EXPECT_EQ(DescriptionFile::FromBytes(Encode(u"[文件信息]", "utf8")).GetEncoding(), DescriptionFile::Encoding::kUtf8);
  EXPECT_EQ(DescriptionFile::FromBytes("\xFE\xFF").GetEncoding(), DescriptionFile::Encoding::kUtf16BE);
}

struct IntCase {
  std::string value;
  int32_t expected;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << ToHex(c.value); }

class ReadProfileIntTest : public testing::TestWithParam<IntCase> {};

// The value passes through the ordinary trimming and quote removal before it is parsed. The
// default of 77 is no parse result in the table, so it shows exactly where the default was used.
TEST_P(ReadProfileIntTest, ParsesAsWindowsDoes) {
  const DescriptionFile d = DescriptionFile::FromBytes("[a]\nk=" + GetParam().value + "\n");
  EXPECT_EQ(d.ReadProfileInt("a", "k", 77), GetParam().expected) << GetParam().value;
}

// An empty value gives the default, but text without leading digits gives 0. Results wrap modulo
// 2^32: 4294967295 becomes -1 and -2147483649 becomes 2147483647. A leading zero does not mean
// octal, and the hexadecimal prefix counts only with a small x. Of 28 zeros and "12", the 29th
// character is the last one taken, which gives 1. The literal before the 7 is split because the
// escape would otherwise absorb that digit.
INSTANTIATE_TEST_SUITE_P(Rules, ReadProfileIntTest,
                         testing::Values(IntCase{"12abc", 12}, IntCase{"\" 12\"", 12}, IntCase{"-5", -5},
                                         IntCase{"+5", 5}, IntCase{"010", 10}, IntCase{"0x1f", 31}, IntCase{"0x1F", 31},
                                         IntCase{"0X10", 0}, IntCase{"0b101", 5}, IntCase{"0o17", 15},
                                         IntCase{"4294967295", -1}, IntCase{"2147483648", -2147483648},
                                         IntCase{"-2147483649", 2147483647}, IntCase{"abc", 0}, IntCase{"1e3", 1},
                                         IntCase{"-", 0}, IntCase{std::string(28, '0') + "12", 1}, IntCase{"\"\"", 77},
                                         IntCase{"", 77},
                                         IntCase{"\x01\x02"
                                                 "7",
                                                 7},
                                         IntCase{"\xA3\xB1", 0} /* full-width 1 */, IntCase{"7", 7},
                                         IntCase{"000000007", 7}, IntCase{"999999999", 999999999},
                                         IntCase{"2147483647", 2147483647}, IntCase{"12 ", 12}));

// Plain decimals are read inline; every value reads as the general walk
// reads it, whether it wraps or fits, to the last digit it may take.
TEST(DescriptionFileTest, PlainDecimalsReadAsAnyValueIs) {
  std::vector<std::string> values = {"0",           "7",          "000000000",  "999999999",  "1000000000",
                                     "2147483647",  "2147483648", "4294967295", "4294967296", "9999999999",
                                     "12345678901", "-1",         "+9",         "1 ",         " 1",
                                     "1x",          "\xA3\xB1" /* full-width 1 */};
  // The fixed seed gives the same values on each run, so a failure can be repeated. Lengths of 1
  // to 12 digits, often with leading zeros, lie on both sides of the ten digits at which a number
  // can outgrow 32 bits.
  std::mt19937 random(5);
  for (int i = 0; i < 2000; ++i) {
    std::string digits(1 + random() % 12, '0');
    for (char& c : digits) c = static_cast<char>('0' + random() % 10);
    values.push_back(digits);
  }
  for (const std::string& value : values) {
    const ProfileInteger quick = ParseProfileInt(value), any = ParseAnyProfileInt(value);
    EXPECT_EQ(quick.value, any.value) << value;
    EXPECT_EQ(quick.whole, any.whole) << value;
    EXPECT_EQ(quick.fits, any.fits) << value;
  }
}

TEST(DescriptionFileTest, AbsentIntegerKeysGiveTheirDefault) {
  const DescriptionFile d = DescriptionFile::FromBytes("[a]\n");
  EXPECT_EQ(d.ReadProfileInt("a", "k", -1), -1);
  EXPECT_EQ(d.ReadProfileInt("a", "k", 4), 4);
}

// The whole value must equal the word: a longer value that merely begins with it fails. Two empty
// strings do not match either, so an empty value never counts as a word.
TEST(DescriptionFileTest, MatchesWordIsExact) {
  const std::string yes = Gbk(u"是");
  EXPECT_TRUE(MatchesWord(yes, yes));
  EXPECT_FALSE(MatchesWord(Gbk(u"是的"), yes));
  EXPECT_FALSE(MatchesWord(Gbk(u"否"), yes));
  EXPECT_FALSE(MatchesWord("", yes));
  EXPECT_FALSE(MatchesWord("", ""));
}

TEST(DescriptionFileTest, OpenTreatsAnythingButARegularFileAsEmpty) {
  const std::string folder = MakeTempFolder();
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  // Opening reports no error for any of these paths. The result still holds the nameless first
  // section, so code that looks at Sections()[0] works on it.
  for (const std::string& path : {folder, folder + "/missing.ini", std::string(), device}) {
    const DescriptionFile d = DescriptionFile::Open(path);
    EXPECT_EQ(d.ReadProfileString("a", "k"), "") << path;
    EXPECT_TRUE(d.Sections().size() == 1 && d.Sections()[0].entries.empty()) << path;
  }
}

// Quotes are dropped only as a pair: with just the opening one, the path is not repaired and the
// file reads as empty.
TEST(DescriptionFileTest, OpenTriesAQuotedPathWithoutItsQuotes) {
  const std::string path = MakeTempFolder() + "/with blank.ini";
  WriteBytes(path, "[a]\nk=v\n");
  EXPECT_EQ(DescriptionFile::Open("\"" + path + "\"").ReadProfileString("a", "k"), "v");
  EXPECT_EQ(DescriptionFile::Open(path).ReadProfileString("a", "k"), "v");
  EXPECT_EQ(DescriptionFile::Open("\"" + path).ReadProfileString("a", "k"), "");
}

TEST(DescriptionFileTest, SectionsReportLinesAndShadowing) {
  const auto sections = DescriptionFile::FromBytes("x=1\r\n[a]\r\nk=v\r\n\r\nj\n[A]\nk=w\n").Sections();
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].entries[0].line, 1u);
  EXPECT_EQ(sections[1].line, 2u);
  EXPECT_EQ(sections[1].entries[1].key, "j");
  EXPECT_EQ(sections[1].entries[1].line, 5u);
  EXPECT_FALSE(sections[1].entries[1].hasEquals);
  EXPECT_TRUE(sections[2].shadowed);
  EXPECT_EQ(sections[2].line, 6u);
}

TEST(DescriptionFileTest, EntryLinesCountEveryKindOfLineEnd) {
  // CR LF, a lone CR, LF, LF CR: each ends one line.
  const auto gbk = DescriptionFile::FromBytes("[a]\r\nk=1\rj=2\nm=3\n\rn=4\n").Sections();
  ASSERT_EQ(gbk[1].entries.size(), 4u);
  EXPECT_EQ(gbk[1].entries[0].line, 2u);
  EXPECT_EQ(gbk[1].entries[1].line, 3u);
  EXPECT_EQ(gbk[1].entries[2].line, 4u);
  EXPECT_EQ(gbk[1].entries[3].line, 6u);
  const DescriptionFile utf16 = DescriptionFile::FromBytes(std::string("\xFF\xFE[\0a\0]\0\r\0\n\0\r\0k\0=\0v\0", 20));
  EXPECT_EQ(utf16.LineOf("a", "k"), 3u);
}

// Many entries of one key and many keys in one section: every read still
// finds the first entry of its key.
TEST(DescriptionFileTest, TheFirstOfManyEqualKeysWins) {
  // K and k fold to the same key, so 20000 equal entries alternate with 20000 distinct ones. Equal
  // keys share one bucket of the index in file order, which is how a hashed lookup meets the first
  // of them first.
  std::string text = "[a]\n";
  for (int i = 0; i < 20000; ++i)
    text += "K=" + std::to_string(i) + "\nk" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  text += "[A]\nk=shadowed\n";
  const DescriptionFile d = DescriptionFile::FromBytes(text);
  EXPECT_EQ(d.ReadProfileInt("a", "k", -1), 0);
  // Steps of 997 jump far past the two entries tried after the last one found, so these reads go
  // through the hash index rather than the sequential shortcut.
  for (int i = 0; i < 20000; i += 997) EXPECT_EQ(d.ReadProfileInt("a", "K" + std::to_string(i), -1), i);
  EXPECT_EQ(d.ReadProfileInt("a", "k", -1), 0);  // asked again, after the walk moved on
}

TEST(DescriptionFileTest, ManySectionsAndKeysAreAllFound) {
  std::string text;
  // The same 50 key names recur in 300 sections, so a lookup must keep sections apart. The value s
  // * 1000 + k is different for each pair, and an answer taken from the wrong section shows at
  // once. The names are asked for in capitals to include case folding.
  for (int s = 0; s < 300; ++s) {
    text += "[s" + std::to_string(s) + "]\n";
    for (int k = 0; k < 50; ++k) text += "k" + std::to_string(k) + "=" + std::to_string(s * 1000 + k) + "\n";
  }
  const DescriptionFile d = DescriptionFile::FromBytes(text);
  for (int s = 0; s < 300; s += 7)
    for (int k = 0; k < 50; k += 3)
      ASSERT_EQ(d.ReadProfileInt("S" + std::to_string(s), "K" + std::to_string(k), -1), s * 1000 + k);
  // The keys end at k49, so this one is absent although its neighbours and its section exist.
  EXPECT_EQ(d.ReadProfileInt("s1", "k50", -1), -1);
}

}  // namespace

namespace {

// Inputs no editor writes: none of them may crash, hang or lose what follows.
TEST(DescriptionFileBadInputTest, BinaryGarbageIsReadWithoutFault) {
  uint32_t state = 12345;
  for (int round = 0; round < 50; ++round) {
    std::string bytes(4096, '\0');
    // A linear congruential generator with unsigned wraparound, giving the same bytes on every
    // platform. The top byte is taken because the low bits of such a generator repeat after short
    // periods.
    for (char& c : bytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    const DescriptionFile d = DescriptionFile::FromBytes(bytes);
    // Only the length is checked. Random names may repeat or be shadowed, so a read by name may
    // rightly return another entry's value or nothing.
    for (const auto& section : d.Sections())
      for (const auto& entry : section.entries) EXPECT_LE(d.ReadProfileString(section.name, entry.key).size(), 20479u);
  }
}

// On the second line the NULs come before the key, which leaves that key empty; in j they empty
// the value. Neither stops the parse, so m on the last line is still read.
TEST(DescriptionFileBadInputTest, NulBytesInsideLinesEndOnlyTheirNameOrValue) {
  const DescriptionFile d = DescriptionFile::FromBytes(std::string("[a]\n\0\0k=v\nj=\0\0\nm=w\n", 20));
  EXPECT_EQ(d.ReadProfileString("a", "j"), "");
  EXPECT_EQ(d.ReadProfileString("a", "m"), "w");
}

TEST(DescriptionFileBadInputTest, AOneHundredMebibyteLineIsCut) {
  std::string bytes = "[a]\nk=";
  bytes.append(100u << 20, 'x');
  bytes += "\nj=after\n";
  const DescriptionFile d = DescriptionFile::FromBytes(std::move(bytes));
  EXPECT_EQ(d.ReadProfileString("a", "k").size(), 20479u);
  EXPECT_EQ(d.ReadProfileString("a", "j"), "after");
}

TEST(DescriptionFileBadInputTest, AMillionTinySectionsAreIndexed) {
  std::string bytes;
  // Each section has its own name and no entries, so the table of section names must grow many
  // times over, and the one real entry lies behind all of them.
  for (int s = 0; s < 1000000; ++s) bytes += "[" + std::to_string(s) + "]\n";
  bytes += "[a]\nk=v\n";
  const DescriptionFile d = DescriptionFile::FromBytes(std::move(bytes));
  EXPECT_EQ(d.ReadProfileString("a", "k"), "v");
  // This section exists but is empty; the entry of the section that follows must not be taken for
  // its own.
  EXPECT_EQ(d.ReadProfileString("999999", "k"), "");
}

// Here the lead byte stands alone in the file, so it is already a question mark when the value is
// measured, and 20479 bytes just fit. That differs from a valid pair halved by the cut, whose lead
// byte is returned raw.
TEST(DescriptionFileBadInputTest, ALeadByteCutAtTheLimitDecodesAsAQuestionMark) {
  const std::string value = std::string(20478, 'x') + "\xB9";  // a lone lead byte, then the line ends
  const DescriptionFile d = DescriptionFile::FromBytes("[a]\nk=" + value + "\nj=v\n");
  EXPECT_EQ(d.ReadProfileString("a", "k"), std::string(20478, 'x') + "?");
  EXPECT_EQ(d.ReadProfileString("a", "j"), "v");
}

}  // namespace

namespace {

// Every CR, every LF and every CR LF ends a line; entries far apart or
// close, NULs between them: each is on the line a count from the top gives.
TEST(DescriptionFileTest, EveryEntryIsOnItsLineWhateverEndsTheLines) {
  const std::u16string ends[] = {u"\r\n", u"\r", u"\n", u"\n\r", u"\r\r\n", u"\n\n"};
  // The non-ASCII header is needed: text of ASCII alone is taken for GBK, and the "utf8" run would
  // then repeat the "gbk" one.
  std::u16string text = u"[\u6CE2]";  // 波
  std::vector<std::pair<std::u16string, uint32_t>> keys;
  uint32_t line = 1;
  for (int k = 0; k < 300; ++k) {
    const std::u16string& end = ends[(k * 7 + k / 5) % std::size(ends)];
    text += end;
    // Counts every character of the line end except a CR directly before an LF. So CR LF adds 1,
    // while LF CR and CR CR LF add 2 each.
    for (size_t i = 0; i < end.size(); ++i)
      if (end[i] == u'\n' || i + 1 == end.size() || end[i + 1] != u'\n') ++line;
    // The number makes each key unique, so none is shadowed by an earlier one and LineOf has a
    // single right answer.
    const std::u16string key = u"k" + std::u16string(1, static_cast<char16_t>(u'A' + k % 26)) + DecimalText(k);
    keys.emplace_back(key, line);
    // Values are 0 to 39 characters long, and for every third key they consist of NULs, which must
    // not disturb the count of lines.
    text += key + u"=" + std::u16string(static_cast<size_t>(k % 40), k % 3 ? u'x' : u'\0');
  }
  for (const char* how : {"gbk", "utf8", "utf16le"}) {
    const DescriptionFile d = DescriptionFile::FromBytes(Encode(text, how));
    size_t at = 0;
    for (const auto& section : d.Sections())
      for (const auto& entry : section.entries) {
        ASSERT_LT(at, keys.size());
        EXPECT_EQ(entry.line, keys[at].second) << how << " " << at;
        ++at;
      }
    // Together with the check inside the loop, this shows that no entry was lost and none was
    // invented.
    EXPECT_EQ(at, keys.size()) << how;
    for (const auto& [key, expected] : keys) EXPECT_EQ(d.LineOf(Gbk(u"波"), Gbk(key)), expected) << how;
  }
}

TEST(DescriptionFileTest, LineOfNamesTheEntryElseItsSection) {
  const DescriptionFile d = DescriptionFile::FromBytes("x=0\n[a]\nk=v\n\n[b]\n");
  EXPECT_EQ(d.LineOf("a", "k"), 3u);
  // The section exists without the key, so the line of its header is given; a message about a
  // missing key can then point there.
  EXPECT_EQ(d.LineOf("b", "k"), 5u);
  EXPECT_EQ(d.LineOf("c", "k"), std::nullopt);
  EXPECT_EQ(d.LineOf("", "y"), std::nullopt);  // no header line before the first section
}

}  // namespace
