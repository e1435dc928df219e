// The description grows or shrinks while diy2lvb or lvbtool compile reads it:
// a preloaded shim (read_change_shim.cpp) changes the file at the first read
// that reaches a chosen byte and logs what the reads returned. The tool then
// writes the level of what it read, whole and with its checksum right, or
// says in words why not; never a crash, a level of other bytes, a partial
// output file or a temporary file left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <variant>

#include "compiled/level_reader.h"
#include "description/keys.h"
#include "description/name_tables.h"
#include "description/wave_keys.h"
#include "process.h"
#include "text/cp936.h"
#include "test_support.h"

namespace {

const std::string kEpoch = "SOURCE_DATE_EPOCH=1706402496";

// Waves 1 to `waves`, zombies `first` to `last` of each, as lines of the wave section.
std::string WaveLines(int waves, int first, int last) {
  std::string out;
  const auto& zombies = ZombieNames.Rows();
  for (int w = 1; w <= waves; ++w) {
    for (int z = first; z <= last; ++z) {
      const std::string key = WaveZombieKey(w, z);
      const size_t pick = static_cast<size_t>(w * 7 + z) % zombies.size();
      out.append(key).append(keys::kTypeSuffix).append("=").append(zombies[pick].name).append("\r\n");
      out.append(key).append(keys::kRowSuffix).append("=").append(std::to_string((w + z) % 5)).append("\r\n");
    }
  }
  return out;
}

// About 2.5 MB, so that a reader in chunks of a megabyte takes three; the
// wave section last, so that what is cut or appended changes the level: the
// first two zombies of every wave, then the next three of every wave.
std::string Head() {
  std::string out =
      Gbk(u"[文件信息]\r\n关卡名=涨缩\r\n作者名=测试\r\n关卡简介=读取时文件变了\r\n[基础信息]\r\n关卡背景=");
  out.append(SceneNames.Rows()[4].name);
  out += Gbk(u"\r\n关卡难度=Hard\r\n开始阳光=150\r\n[卡片信息]\r\n卡槽数量=6\r\n[波数信息]\r\n关卡总波数=9999\r\n");
  return out + WaveLines(9999, 1, 2);
}
std::string Description() { return Head() + WaveLines(9999, 3, 5); }
// Cut after an entry, so that what is left compiles: every wave keeps its first two zombies.
size_t CutLength() { return Head().size() + WaveLines(4000, 3, 5).size(); }
// Appended: a sixth zombie in the first waves.
std::string Appended() { return WaveLines(3000, 6, 6); }

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The level lvbtool compiles from `bytes` left alone, or nothing where it refuses them.
std::optional<std::vector<uint8_t>> LevelOf(const std::vector<uint8_t>& bytes) {
  // Keyed by the bytes as text: GCC 12 at -O2 takes a map of byte vectors'
  // comparisons for reads past any object (-Wstringop-overread).
  static std::map<std::string, std::optional<std::vector<uint8_t>>> known;
  const std::string key(bytes.begin(), bytes.end());
  if (const auto it = known.find(key); it != known.end()) return it->second;
  const std::string folder = MakeTempFolder();
  WriteBytes(folder + "/read.ini", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const ProcessResult r =
      RunProcess({LVBTOOL_EXE, "compile", "read.ini", "-o", "read.lvb"}, "", folder, {"LC_ALL=C.UTF-8", kEpoch});
  std::optional<std::vector<uint8_t>> level;
  if (r.exitCode == 0) level = ReadBytes(folder + "/read.lvb");
  std::filesystem::remove_all(folder);
  return known[key] = level;
}

struct Change {
  const char* name;
  bool grow;
  // The byte whose first read makes the change, from the file's size.
  size_t (*at)(size_t size);
};

const Change kChanges[] = {
    {"grows at the first read", true, [](size_t) { return size_t{0}; }},
    {"grows in the middle", true, [](size_t size) { return size / 2; }},
    {"grows at the last byte", true, [](size_t size) { return size - 1; }},
    {"grows once every byte is read", true, [](size_t size) { return size; }},
    {"shrinks at the first read", false, [](size_t) { return size_t{0}; }},
    {"shrinks in the middle", false, [](size_t size) { return size / 2; }},
    {"shrinks at the last byte", false, [](size_t size) { return size - 1; }},
    {"shrinks once every byte is read", false, [](size_t size) { return size; }},
};

// The sanitizer's runtime would refuse to come after the shim in the load order.
std::string SanitizerOptions() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (options ? std::string(options) + ":" : "") + "verify_asan_link_order=0";
}

// The bytes of a GBK text as a file in `encoding` holds them; `start` says
// whether they begin the file (and so carry its byte-order mark).
enum class Encoding { kGbk, kUtf8, kUtf16 };
std::string Encoded(const std::string& gbk, Encoding encoding, bool start) {
  if (encoding == Encoding::kGbk) return gbk;
  const std::u16string text = AnsiToWide(gbk);
  const std::string bytes = encoding == Encoding::kUtf8 ? "\xEF\xBB\xBF" + Utf8(text) : Utf16(text, true);
  return start ? bytes : bytes.substr(encoding == Encoding::kUtf8 ? 3 : 2);
}

void ExpectALevelOfWhatWasReadOrAFault(bool dialogue, Encoding encoding = Encoding::kGbk) {
  const std::string original = Encoded(Description(), encoding, true);
  const std::string appended = Encoded(Appended(), encoding, false);
  const size_t cutLength = Encoded(Description().substr(0, CutLength()), encoding, true).size();
  const std::string aside = MakeTempFolder();
  WriteBytes(aside + "/appended.ini", appended);
  const auto bytesOf = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  const auto whole = LevelOf(bytesOf(original));
  ASSERT_TRUE(whole) << "the description compiles";
  ASSERT_NE(LevelOf(bytesOf(original + appended)), whole) << "what is appended changes the level";
  const auto cut = LevelOf(bytesOf(original.substr(0, cutLength)));
  ASSERT_TRUE(cut && cut != whole) << "what is cut changes the level, which still compiles";
  for (const Change& change : kChanges) {
    const char* encodingName = encoding == Encoding::kGbk ? "" : encoding == Encoding::kUtf8 ? " (UTF-8)" : " (UTF-16)";
    const std::string name = std::string(dialogue ? "diy2lvb" : "lvbtool compile") + encodingName + ": " + change.name;
    const std::string folder = MakeTempFolder();
    WriteBytes(folder + "/desc.ini", original);
    const std::string log = aside + "/read.log";
    std::filesystem::remove(log + ".changed");
    const size_t at = change.at(original.size());
    std::vector<std::string> env = {"LC_ALL=C.UTF-8",
                                    kEpoch,
                                    SanitizerOptions(),
                                    "LD_PRELOAD=" READ_CHANGE_SHIM,
                                    "READ_CHANGE_FILE=" + folder + "/desc.ini",
                                    "READ_CHANGE_AT=" + std::to_string(at),
                                    "READ_CHANGE_LOG=" + log};
    env.push_back(change.grow ? "READ_CHANGE_APPEND=" + aside + "/appended.ini"
                              : "READ_CHANGE_CUT=" + std::to_string(cutLength));
    const ProcessResult r = dialogue
                                ? RunProcess({DIY2LVB_EXE}, "desc.ini\nout.lvb\n", folder, env)
                                : RunProcess({LVBTOOL_EXE, "compile", "desc.ini", "-o", "out.lvb"}, "", folder, env);

    ASSERT_NE(r.exitCode, -1) << name << ": the run did not end by itself\n" << r.output << r.error;
    const std::vector<uint8_t> read = ReadBytes(log);
    ASSERT_FALSE(read.empty()) << name << ": the shim saw no read of the description";
    // Every reader reaches the byte before the end; what it does at the end is its own.
    if (at < original.size()) {
      ASSERT_TRUE(std::filesystem::exists(log + ".changed")) << name;
    }
    const bool wrote = std::filesystem::exists(folder + "/out.lvb");
    const std::vector<std::string> expectedFiles =
        wrote ? std::vector<std::string>{"desc.ini", "out.lvb"} : std::vector<std::string>{"desc.ini"};
    EXPECT_EQ(Files(folder), expectedFiles) << name;
    if (!wrote) {
      // A fault, in words.
      if (dialogue) {
        EXPECT_EQ(r.exitCode, 0) << name;
        EXPECT_TRUE(r.output.ends_with("\n请按任意键继续. . .\n")) << name << "\n" << r.output;
      } else {
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_NE(r.error, "") << name;
      }
      continue;
    }
    EXPECT_EQ(r.exitCode, 0) << name << "\n" << r.output << r.error;
    const std::vector<uint8_t> level = ReadBytes(folder + "/out.lvb");
    const auto compiled = ReadCompiledLevel(level);
    ASSERT_TRUE(std::holds_alternative<CompiledLevel>(compiled)) << name << ": no level";
    EXPECT_TRUE(std::get<CompiledLevel>(compiled).Intact()) << name << ": a damaged level or a wrong checksum";
    const auto expected = LevelOf(read);
    ASSERT_TRUE(expected) << name << ": a level of bytes lvbtool refuses";
    // diy2lvb stamps the level with the time of day (the first four bytes, and the checksum over them).
    ASSERT_EQ(level.size(), expected->size()) << name << ": a level of other bytes than were read";
    const size_t skip = dialogue ? 4 : 0;
    EXPECT_TRUE(std::equal(level.begin() + skip, level.end() - skip, expected->begin() + skip))
        << name << ": a level of other bytes than were read";
  }
}

TEST(ReadChangeTest, LvbtoolCompileWritesALevelOfWhatItReadOrSaysWhyNot) { ExpectALevelOfWhatWasReadOrAFault(false); }

TEST(ReadChangeTest, Diy2lvbWritesALevelOfWhatItReadOrSaysWhyNot) { ExpectALevelOfWhatWasReadOrAFault(true); }

// A reader in chunks decodes these as they come (slow: the "WhileItIsRead" of the names).
TEST(ReadChangeTest, AUtf8DescriptionChangedWhileItIsReadGivesALevelOfWhatWasReadOrAFault) {
  ExpectALevelOfWhatWasReadOrAFault(false, Encoding::kUtf8);
}

TEST(ReadChangeTest, AUtf16DescriptionChangedWhileItIsReadGivesALevelOfWhatWasReadOrAFault) {
  ExpectALevelOfWhatWasReadOrAFault(false, Encoding::kUtf16);
}

}  // namespace
