#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "test_support.h"
#include "text/cp936.h"

namespace {

const uint8_t kBytes[] = {1, 2, 3};

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFileTest, ReplacesAnExistingFileAndLeavesNothingBeside) {
  const std::string folder = MakeTempFolder();
  WriteBytes(folder + "/out.lvb", "old contents");
  EXPECT_FALSE(WriteWholeFile(folder + "/out.lvb", kBytes, 3));
  EXPECT_EQ(ReadBytes(folder + "/out.lvb"), std::vector<uint8_t>(kBytes, kBytes + 3));
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"out.lvb"});
}

TEST(OutputFileTest, ARelativePathIsWrittenInTheCurrentFolder) {
  const std::string folder = MakeTempFolder();
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  EXPECT_FALSE(WriteWholeFile("out.lvb", kBytes, 3));
  std::filesystem::current_path(previous);
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"out.lvb"});
}

struct FailureCase {
  std::string path;  // relative to a fresh folder; "" for the empty path
  WriteFailure::Kind reason;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class OutputFileFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(OutputFileFailureTest, ReportsTheReasonAndLeavesTheFolderAsItWas) {
  const std::string folder = MakeTempFolder();
  std::filesystem::create_directory(folder + "/sub");
  WriteBytes(folder + "/file", "keep");
  const std::string path = GetParam().path.empty() ? "" : folder + "/" + GetParam().path;
  const auto failure = WriteWholeFile(path, kBytes, 3);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, GetParam().reason);
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"file", "sub"}));
  EXPECT_EQ(ReadBytes(folder + "/file"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileFailureTest,
                         testing::Values(FailureCase{"", WriteFailure::Kind::kEmptyPath},
                                         FailureCase{"nodir/out.lvb", WriteFailure::Kind::kNoFolder},
                                         FailureCase{"sub", WriteFailure::Kind::kIsFolder}));

TEST(OutputFileTest, AnyNameTheFileSystemTakesWorks) {
  const std::string folder = MakeTempFolder();
  const std::string name(255, 'n');  // the longest name; the temporary name is shorter
  EXPECT_FALSE(WriteWholeFile(folder + "/" + name, kBytes, 3));
  EXPECT_EQ(Listing(folder), std::vector<std::string>{name});
}

TEST(OutputFileTest, KeepingAnExistingFileLeavesItAsItWas) {
  const std::string folder = MakeTempFolder();
  WriteBytes(folder + "/out.ini", "the author's own");
  const auto failure = WriteWholeFile(folder + "/out.ini", kBytes, 3, IfExists::kKeep);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, WriteFailure::Kind::kExists);
  EXPECT_EQ(ReadBytes(folder + "/out.ini").size(), 16u);
  EXPECT_FALSE(WriteWholeFile(folder + "/new.ini", kBytes, 3, IfExists::kKeep));
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"new.ini", "out.ini"}));
}

#ifdef _WIN32
TEST(OutputFileTest, AReadOnlyFileIsKept) {
  const std::string folder = MakeTempFolder();
  WriteBytes(folder + "/out.lvb", "old");
  std::filesystem::permissions(
      folder + "/out.lvb",
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
  const auto failure = WriteWholeFile(folder + "/out.lvb", kBytes, 3);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, WriteFailure::Kind::kNoPermission);
  EXPECT_EQ(ReadBytes(folder + "/out.lvb").size(), 3u);
  EXPECT_EQ(ReadBytes(folder + "/out.lvb")[0], 'o');
  std::filesystem::permissions(folder + "/out.lvb", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST(OutputFileTest, ADeviceIsWrittenDirectly) { EXPECT_FALSE(WriteWholeFile("NUL", kBytes, 3)); }
#else
INSTANTIATE_TEST_SUITE_P(Posix, OutputFileFailureTest,
                         testing::Values(FailureCase{"file/out.lvb", WriteFailure::Kind::kNotAFolder}));

TEST(OutputFileTest, AFolderTheKernelRefusesIsReported) {
  EXPECT_TRUE(WriteWholeFile("/proc/diy2lvb-test.lvb", kBytes, 3));
}

// The temporary file is opened in the output's folder by a short name, so
// a whole path as long as the system takes works too.
TEST(OutputFileTest, APathAsLongAsTheSystemTakesWorks) {
  std::string path = MakeTempFolder();
  while (path.size() < 4096 - 1 - 2 * 201) {
    path += "/" + std::string(200, 'd');
    std::filesystem::create_directory(path);
  }
  const std::string name(4096 - 1 - path.size() - 1, 'n');  // 4095 bytes in all
  ASSERT_LE(name.size(), 255u);
  EXPECT_FALSE(WriteWholeFile(path + "/" + name, kBytes, 3));
  EXPECT_EQ(Listing(path), std::vector<std::string>{name});
}

TEST(OutputFileTest, AReplacedFileKeepsItsPermissions) {
  const std::string folder = MakeTempFolder();
  for (const mode_t mode : {0600, 0640, 0755, 0604}) {
    WriteBytes(folder + "/out.lvb", "old");
    chmod((folder + "/out.lvb").c_str(), mode);
    EXPECT_FALSE(WriteWholeFile(folder + "/out.lvb", kBytes, 3));
    struct stat info {};
    stat((folder + "/out.lvb").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    std::filesystem::remove(folder + "/out.lvb");
  }
}

TEST(OutputFileTest, AReplacedFileKeepsItsOwnerWhereThatMayBeSet) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  const std::string folder = MakeTempFolder();
  WriteBytes(folder + "/out.lvb", "old");
  ASSERT_EQ(chown((folder + "/out.lvb").c_str(), 65534, 65534), 0);
  chmod((folder + "/out.lvb").c_str(), 0640);
  EXPECT_FALSE(WriteWholeFile(folder + "/out.lvb", kBytes, 3));
  struct stat info {};
  stat((folder + "/out.lvb").c_str(), &info);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A link at the output is kept, and the file it names written or created.
TEST(OutputFileTest, ASymbolicLinkIsWrittenThrough) {
  const std::string folder = MakeTempFolder();
  std::filesystem::create_directory(folder + "/levels");
  WriteBytes(folder + "/levels/old.lvb", "old");
  std::filesystem::create_symlink("levels/old.lvb", folder + "/to-old.lvb");
  std::filesystem::create_symlink("to-old.lvb", folder + "/chain.lvb");
  std::filesystem::create_symlink("levels/new.lvb", folder + "/dangling.lvb");
  std::filesystem::create_symlink(folder + "/levels/absolute.lvb", folder + "/absolute.lvb");
  for (const char* link : {"chain.lvb", "dangling.lvb", "absolute.lvb"}) {
    EXPECT_FALSE(WriteWholeFile(folder + "/" + link, kBytes, 3)) << link;
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/" + link)) << link;
    EXPECT_EQ(ReadBytes(folder + "/" + link), std::vector<uint8_t>(kBytes, kBytes + 3)) << link;
  }
  EXPECT_EQ(Listing(folder + "/levels"), (std::vector<std::string>{"absolute.lvb", "new.lvb", "old.lvb"}));
  EXPECT_EQ(WriteWholeFile(folder + "/to-old.lvb", kBytes, 3, IfExists::kKeep)->kind, WriteFailure::Kind::kExists);
  EXPECT_EQ(WriteWholeFile(folder + "/dangling.lvb", kBytes, 3, IfExists::kKeep)->kind, WriteFailure::Kind::kExists);
}

TEST(OutputFileTest, ALinkThatLeadsNowhereIsAnErrorWithItsReason) {
  const std::string folder = MakeTempFolder();
  std::filesystem::create_symlink("b.lvb", folder + "/a.lvb");
  std::filesystem::create_symlink("a.lvb", folder + "/b.lvb");
  std::filesystem::create_symlink("nodir/x.lvb", folder + "/lost.lvb");
  EXPECT_EQ(WriteWholeFile(folder + "/a.lvb", kBytes, 3)->kind, WriteFailure::Kind::kLinkLoop);
  EXPECT_EQ(WriteWholeFile(folder + "/lost.lvb", kBytes, 3)->kind, WriteFailure::Kind::kNoFolder);
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"a.lvb", "b.lvb", "lost.lvb"}));
}

TEST(OutputFileTest, ADeviceIsWrittenDirectly) {
  EXPECT_FALSE(WriteWholeFile("/dev/null", kBytes, 3));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}
#endif

}  // namespace
