// Compares our description reader with the Windows profile functions, run
// under Wine through profile_probe.exe, over a corpus of crafted files. Where
// we deliberately read better than Windows, the case states our answer and
// Windows must differ from it; everywhere else the answers must be equal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "description/description_file.h"
#include "process.h"
#include "test_support.h"

namespace {

// One question put to both readers: a file's bytes, how its path is written, and the section and
// key to look up. Without `ours` the two answers must be equal; with it, ours must match it and
// the Windows answer must not.
struct Question {
  std::string name;
  std::string file;  // bytes; "<folder>" asks about a folder instead
  char kind;         // 's' or 'i'
  std::string section, key;
  // Used only by integer questions; the string ones have an empty default on the probe's side.
  int32_t defaultValue = 0;
  // Raw bytes for a string question and decimal text for an integer one; the test turns the string
  // into hex before comparing.
  std::optional<std::string> ours = std::nullopt;  // set where our rule differs on purpose
  enum class Path { kFull, kBareName, kQuoted } pathAs = Path::kFull;
};

std::string U8(std::u16string_view text) { return Utf8(text); }
std::string U16(std::u16string_view text, bool little) { return Utf16(text, little); }

// Joins two pieces around a real NUL: Nul("ab", "cd") has five bytes. Written inside one literal,
// the NUL would end the text when it is converted to a string.
std::string Nul(std::string_view a, std::string_view b) { return std::string(a) + '\0' + std::string(b); }

// The fields of each case follow the order of Question, and most cases stop after the key. Names
// serve only to label failures. To add a case where the readers should agree, leave `ours` unset;
// Windows then supplies the expected answer.
std::vector<Question> Corpus() {
  const std::string S = Gbk(u"文件信息"), K = Gbk(u"关卡名"), V = Gbk(u"第一关");
  const std::string gbkLevel = Gbk(u"[文件信息]\r\n关卡名=第一关\r\n关卡简介=甲<br/>乙\r\n");
  // Longer than the probe's buffer of 20480 bytes, which holds 20479 characters and the closing
  // NUL, so the value has to be cut.
  const std::string big(30000, 'x');
  // 关 is B9 D8 in GBK. After 20478 x's, B9 is byte 20479 and D8 byte 20480, so a cut at 20479
  // falls inside the pair. The case below states that we keep the lone B9.
  const std::string pairAtCut = "[a]\r\nk=" + std::string(20478, 'x') + Gbk(u"关") + "\r\n";
  // Some cases state an answer of ours. In lead_before_lf, B9 stands right before the line feed,
  // and we still end the line there, so k is found. In lead_before_equals the lone B9 reads as
  // '?', which makes the key "k?". In cut_quoted_at_limit the value has 20481 bytes with its
  // quotes, and we return all 20479 between them.
  std::vector<Question> q = {
      // Decoding.
      {"gbk", gbkLevel, 's', S, K},
      {"utf8_bom", "\xEF\xBB\xBF" + U8(u"[文件信息]\r\n关卡名=第一关\r\n"), 's', S, K},
      {"utf16le", U16(u"[文件信息]\r\n关卡名=第一关\r\n", true), 's', S, K},
      {"utf16be", U16(u"[文件信息]\r\n关卡名=第一关\r\n", false), 's', S, K},
      {"utf16le_outside_gbk", U16(u"[a]\r\nk=é€😀\r\n", true), 's', "a", "k"},
      {"utf8_bom_case", "\xEF\xBB\xBF[Ab]\r\nKey=v\r\n", 's', "aB", "kEY"},
      {"utf8_no_mark", U8(u"[文件信息]\r\n关卡名=第一关\r\n"), 's', S, K, 0, V},
      {"euro_and_ff", "[a]\r\nk=\x80\xFF\r\n", 's', "a", "k"},
      {"lead_before_lf", "[a]\nj=x\xB9\nk=v\n", 's', "a", "k", 0, "v"},
      {"lead_before_equals", "[a]\nk\xB9=v\n", 's', "a", "k?", 0, "v"},
      {"second_5d_no_bracket", "[\x81\x5D]\r\nk=v\r\n", 's', "\x81\x5D", "k"},
      {"second_5b_no_bracket",
       "\x81\x5B"
       "a]\r\nk=v\r\n",
       's', "a", "k"},
      {"second_letter_not_folded", "[a]\r\n\x81\x41=v\r\n", 's', "a", "\x81\x61"},
      {"second_letter_exact", "[a]\r\n\x81\x41=v\r\n", 's', "a", "\x81\x41"},
      // Lines.
      {"lf_only", "[a]\nk=v\n", 's', "a", "k"},
      {"lone_cr", "[a]\rj=1\rk=v\r", 's', "a", "k"},
      {"mixed_endings", "[a]\r\nj=1\rk=v\n", 's', "a", "k"},
      {"no_final_newline", "[a]\r\nk=v", 's', "a", "k"},
      {"blank_lines", "\r\n  \r\n[a]\r\n\t\r\nk=v\r\n", 's', "a", "k"},
      // White space.
      {"blanks_trimmed",
       " \t[ a ]\r\n \x0B"
       "k \x0C=\x1A v w \t\r\n",
       's', "a", "k"},
      {"ideographic_space_kept", "[a]\r\nk=\xA1\xA1v\xA1\xA1\r\n", 's', "a", "k"},
      {"control_kept", "[a]\r\nk=\x01v\x02\r\n", 's', "a", "k"},
      {"inner_blank_kept", "[a b]\r\nk k=v\r\n", 's', "a b", "k k"},
      // Sections.
      {"text_after_last_bracket", "[ab]cd]x\r\nk=v\r\n", 's', "ab]cd", "k"},
      {"bracket_without_close", "[a]\r\n[k=v\r\n", 's', "a", "[k"},
      {"entries_before_header", "k=v\r\n[a]\r\nj=w\r\n", 's', "", "k"},
      {"empty_section_name", "[]\r\nk=v\r\n", 's', "", "k"},
      {"first_section_wins", "[a]\r\nk=1\r\n[b]\r\nx=1\r\n[A]\r\nk=2\r\nj=3\r\n", 's', "a", "j"},
      {"first_section_value", "[a]\r\nk=1\r\n[A]\r\nk=2\r\n", 's', "A", "k"},
      // Entries.
      {"split_at_first_equals", "[a]\r\nk=v=w\r\n", 's', "a", "k"},
      {"no_equals_wins", "[a]\r\nk\r\nk=v\r\n", 's', "a", "k"},
      {"empty_first_wins", "[a]\r\nk=\r\nk=v\r\n", 's', "a", "k"},
      {"semicolon_key", "[a]\r\n;k=v\r\n", 's', "a", ";k"},
      {"hash_key", "[a]\r\n#k=v\r\n", 's', "a", "#k"},
      {"semicolon_in_value", "[a]\r\nk=x;y\r\n", 's', "a", "k"},
      {"nul_in_value", "[a]\r\nk=" + Nul("ab", "cd") + "\r\n", 's', "a", "k"},
      {"nul_in_key", "[a]\r\n" + Nul("k", "x") + "=v\r\n", 's', "a", "k"},
      {"nul_in_section", Nul("[a", "b]") + "\r\nk=v\r\n", 's', "a", "k"},
      {"nul_before_blank_value", "[a]\r\nk=" + Nul("ab ", "cd") + "\r\n", 's', "a", "k"},
      {"nul_inside_quotes", "[a]\r\nk=\"" + Nul("ab", "cd") + "\"\r\n", 's', "a", "k"},
      {"nul_after_quotes", "[a]\r\nk=\"ab\"" + Nul("", "cd") + "\r\n", 's', "a", "k"},
      {"nul_inside_quotes_blank", "[a]\r\nk=\" ab " + Nul("", "cd\"") + "\r\n", 's', "a", "k"},
      {"nul_after_blank_in_key", "[a]\r\nk " + Nul("", "x") + "=v\r\n", 's', "a", "k"},
      {"nul_after_blank_in_section", "[a " + Nul("", "b]") + "\r\nk=v\r\n", 's', "a", "k"},
      // Lookup.
      {"case_folding", "[Section]\r\nKEY=v\r\n", 's', "sECTION", "key"},
      {"no_fold_fullwidth", "[a]\r\n\xA3\xC1=v\r\n", 's', "a", "\xA3\xE1"},
      {"missing_section", "[a]\r\nk=v\r\n", 's', "b", "k"},
      {"missing_key", "[a]\r\nk=v\r\n", 's', "a", "j"},
      // Quotes.
      {"double_quotes", "[a]\r\nk=\" v \"\r\n", 's', "a", "k"},
      {"single_quotes", "[a]\r\nk='v'\r\n", 's', "a", "k"},
      {"quotes_once", "[a]\r\nk=\"\"v\"\"\r\n", 's', "a", "k"},
      {"mismatched_quotes", "[a]\r\nk=\"v'\r\n", 's', "a", "k"},
      {"lone_quote", "[a]\r\nk=\"\r\n", 's', "a", "k"},
      {"empty_quotes", "[a]\r\nk=\"\"\r\n", 's', "a", "k"},
      {"quote_then_blank", "[a]\r\nk=\"v\" \r\n", 's', "a", "k"},
      // Length.
      {"cut_30000", "[a]\r\nk=" + big + "\r\n", 's', "a", "k"},
      {"cut_20479_exact", "[a]\r\nk=" + std::string(20479, 'y') + "\r\n", 's', "a", "k"},
      {"cut_quoted_long", "[a]\r\nk=\"" + big + "\"\r\n", 's', "a", "k"},
      {"cut_quoted_at_limit", "[a]\r\nk=\"" + std::string(20479, 'x') + "\"\r\n", 's', "a", "k", 0,
       std::string(20479, 'x')},
      {"cut_inside_pair", pairAtCut, 's', "a", "k", 0, std::string(20478, 'x') + "\xB9"},
      // Integers.
      {"int_absent", "[a]\r\n", 'i', "a", "k", -1},
      {"int_empty", "[a]\r\nk=\r\n", 'i', "a", "k", 4},
      {"int_no_file_section", "", 'i', "a", "k", 7},
  };
  // Covers signs, prefixes, blanks, trailing text and values just outside the 32-bit range, such
  // as 2147483648 and -2147483649. A3 B1 is the full-width digit one. The literal before the last
  // is split because "\x027" would be read as a single escape.
  const char* ints[] = {"12abc",
                        "\" 12\"",
                        "-5",
                        "+5",
                        "010",
                        "0x1f",
                        "0x1F",
                        "0X10",
                        "0b101",
                        "0o17",
                        "4294967295",
                        "2147483648",
                        "-2147483649",
                        "abc",
                        "1e3",
                        "-",
                        "+",
                        " -7",
                        "\t9",
                        "0x",
                        "0b2",
                        "99999999999",
                        "-0",
                        "\xA3\xB1",
                        "\x01\x02"
                        "7",
                        "1 2"};
  // None of these texts contains 77, so that answer shows that the default was returned, not a
  // number that was read.
  for (const char* v : ints)
    q.push_back({std::string("int_") + v, std::string("[a]\r\nk=") + v + "\r\n", 'i', "a", "k", 77});
  // 28 zeros and "12" make 30 characters. A reader that takes only the first 29 sees 1, one that
  // takes them all sees 12.
  q.push_back({"int_29_chars", "[a]\r\nk=" + std::string(28, '0') + "12\r\n", 'i', "a", "k", 77});
  // 一 takes two bytes, so this value has 30 characters but 31 bytes, and a limit counted in bytes
  // falls elsewhere than one counted in characters.
  q.push_back({"int_29_chars_gbk", "[a]\r\nk=" + Gbk(u"一") + std::string(27, '0') + "12\r\n", 'i', "a", "k", 77});
  q.push_back({"int_utf16", U16(u"[a]\r\nk=-42\r\n", true), 'i', "a", "k", 77});
  // Files that are not files.
  q.push_back({"folder", "<folder>", 's', "a", "k"});
  // No file is ever made under this marker, so both readers are asked about a path that does not
  // exist.
  q.push_back({"missing", "<missing>", 's', "a", "k"});
  q.push_back({"folder_int", "<folder>", 'i', "a", "k", 5});
  // Windows looks for a bare file name in its own folder; we look in the current one.
  q.push_back({"bare_file_name", "[a]\r\nk=v\r\n", 's', "a", "k", 0, "v", Question::Path::kBareName});
  // A path dragged into a Windows console arrives in quotes.
  q.push_back({"quoted_path", "[a]\r\nk=v\r\n", 's', "a", "k", 0, "v", Question::Path::kQuoted});
  return q;
}

// Wine shows the Linux root as drive Z:, so /tmp/a becomes Z:\tmp\a. The path must be absolute; a
// relative one would be glued to the drive.
std::string WindowsPath(const std::string& posix) {
  std::string out = "Z:";
  for (char c : posix) out += c == '/' ? '\\' : c;
  return out;
}

// Has no blanks, unlike ToHex, and uses capitals like the probe's %02X, because the answers are
// compared as text. Hex also keeps tabs, line ends and NULs in names from breaking the lines of
// the question file.
std::string Hex(std::string_view s) {
  std::string out;
  static const char* d = "0123456789ABCDEF";
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// Writes every file of the corpus, puts all questions to the probe in one run, then asks our
// reader the same ones. Questions, paths and answers are matched by index alone, so all three must
// keep the order of the corpus.
TEST(WindowsProfileCompatibilityTest, AnswersAsTheWindowsProfileFunctions) {
  const std::string probe = DIY2LVB_PROFILE_PROBE, wine = DIY2LVB_WINE;
  if (probe.empty() || wine.empty() || !std::filesystem::exists(probe))
    GTEST_SKIP() << "Wine or the mingw-w64 cross compiler is missing: the Windows comparison is skipped";

  const std::string folder = MakeTempFolder();
  const std::vector<Question> corpus = Corpus();
  std::ostringstream questions;
  std::vector<std::string> paths;
  for (size_t i = 0; i < corpus.size(); ++i) {
    // Each case has a file of its own, named by its index, so no answer can come from another
    // case's contents.
    std::string path = folder + "/f" + std::to_string(i) + ".ini";
    if (corpus[i].file == "<folder>") {
      path = folder + "/dir" + std::to_string(i);
      std::filesystem::create_directory(path);
    } else if (corpus[i].file == "<missing>") {
      path = folder + "/missing.ini";
    } else {
      WriteBytes(path, corpus[i].file);
    }
    std::string asked = WindowsPath(path);
    if (corpus[i].pathAs == Question::Path::kBareName) {
      path = asked = "f" + std::to_string(i) + ".ini";  // both run in `folder`
    } else if (corpus[i].pathAs == Question::Path::kQuoted) {
      // Only the path as asked gets quotes; the file on disk was written above under its plain
      // name.
      asked = '"' + asked + '"';
      path = '"' + path + '"';
    }
    paths.push_back(path);
    // An empty section gives an empty field between two tabs, which the probe's Split keeps, so
    // the later fields stay in place. The default is written for string questions too, where the
    // probe ignores it.
    questions << corpus[i].kind << '\t' << asked << '\t' << Hex(corpus[i].section) << '\t' << Hex(corpus[i].key) << '\t'
              << corpus[i].defaultValue << '\n';
  }
  WriteBytes(folder + "/questions.txt", questions.str());

  const ProcessResult windows = RunProcess({wine, probe, WindowsPath(folder + "/questions.txt")}, "", folder,
                                           {"LC_ALL=zh_CN.UTF-8", "WINEDEBUG=-all"});
  ASSERT_EQ(windows.exitCode, 0) << windows.output;
  std::vector<std::string> answers;
  std::istringstream lines(windows.output);
  for (std::string line; std::getline(lines, line);) {
    // The probe's standard output is in text mode, where Windows writes each line end as CR LF. A
    // CR left on the line would make every comparison fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    answers.push_back(line);
  }
  // An empty string is answered with an empty line, which counts too. One line too few or too many
  // would pair the later answers with the wrong questions, so the test stops here.
  ASSERT_EQ(answers.size(), corpus.size()) << windows.output;

  const auto previous = std::filesystem::current_path();
  // The bare file name is found only from inside `folder`. The checks in the loop are EXPECTs,
  // which do not return, so a failed one still reaches the line that restores the old folder.
  std::filesystem::current_path(folder);
  for (size_t i = 0; i < corpus.size(); ++i) {
    const Question& c = corpus[i];
    const DescriptionFile file = DescriptionFile::Open(paths[i]);
    // Hex is made of our whole result, while the probe prints up to the first NUL. If we returned
    // "ab", NUL, "cd", it would show as 6162006364 against 6162 and fail.
    const std::string ours = c.kind == 's' ? Hex(file.ReadProfileString(c.section, c.key))
                                           : std::to_string(file.ReadProfileInt(c.section, c.key, c.defaultValue));
    if (c.ours) {
      const std::string stated = c.kind == 's' ? Hex(*c.ours) : *c.ours;
      EXPECT_EQ(ours, stated) << c.name << ": our deliberate answer";
      // Fails once Windows gives the stated answer as well: the case then no longer marks a
      // difference, and `ours` can go.
      EXPECT_NE(answers[i], stated) << c.name << ": Windows now agrees with our improvement";
    } else {
      EXPECT_EQ(ours, answers[i]) << c.name;
    }
  }
  std::filesystem::current_path(previous);
}

}  // namespace
