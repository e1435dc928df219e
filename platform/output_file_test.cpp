#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/write_failure_reasons.h"
#include "test_support.h"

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
  std::string_view reason;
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
  EXPECT_EQ(*failure, GetParam().reason);
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"file", "sub"}));
  EXPECT_EQ(ReadBytes(folder + "/file"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileFailureTest,
                         testing::Values(FailureCase{"", reasons::kEmptyPath},
                                         FailureCase{"nodir/out.lvb", reasons::kNoFolder},
                                         FailureCase{"sub", reasons::kIsFolder}));

#ifdef _WIN32
TEST(OutputFileTest, ADeviceIsWrittenDirectly) { EXPECT_FALSE(WriteWholeFile("NUL", kBytes, 3)); }
#else
INSTANTIATE_TEST_SUITE_P(Posix, OutputFileFailureTest,
                         testing::Values(FailureCase{"file/out.lvb", reasons::kNotAFolder}));

TEST(OutputFileTest, AFolderTheKernelRefusesIsReported) {
  EXPECT_TRUE(WriteWholeFile("/proc/diy2lvb-test.lvb", kBytes, 3));
}

TEST(OutputFileTest, ADeviceIsWrittenDirectly) {
  EXPECT_FALSE(WriteWholeFile("/dev/null", kBytes, 3));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}
#endif

}  // namespace
