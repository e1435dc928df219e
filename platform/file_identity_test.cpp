/*
 * Runs SameFile over real files in a temporary folder. One table pairs a single file with other
 * spellings, a hard link, a different file, a missing one and the folder itself. A second test,
 * left out on Windows, goes through symbolic links.
 */
#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "test_support.h"

namespace {

TEST(FileIdentityTest, OneFileHoweverItIsReached) {
  const std::string folder = MakeTempFolder();
  // The folder must exist: POSIX systems look up "sub" before they apply the ".." after it.
  std::filesystem::create_directory(folder + "/sub");
  WriteBytes(folder + "/a.ini", "a");
  WriteBytes(folder + "/other.ini", "a");
  // Not every file system has hard links (WebAssembly's under Node has none).
  std::error_code noHardLinks;
  // With an error code passed, a failed link is reported there instead of thrown, and its case is
  // left out below.
  std::filesystem::create_hard_link(folder + "/a.ini", folder + "/hard.ini", noHardLinks);
  const std::string a = folder + "/a.ini";
  std::vector<std::pair<std::string, bool>> cases = {
      {a, true},
      {folder + "/./a.ini", true},
      {folder + "/sub/../a.ini", true},
      {folder + "//a.ini", true},
      {folder + "/other.ini", false},  // the same bytes are another file
      {folder + "/missing.ini", false},
      {folder, false},
#ifdef _WIN32
      {folder + "/A.INI", true},
      {folder + "\\a.ini", true},
#endif
  };
  if (!noHardLinks) cases.push_back({folder + "/hard.ini", true});
  for (const auto& [path, same] : cases) {
    EXPECT_EQ(SameFile(a, path), same) << path;
    // Both orders are tried because SameFile checks only its first argument for an identity before
    // comparing.
    EXPECT_EQ(SameFile(path, a), same) << path;
  }
  EXPECT_FALSE(SameFile(folder + "/missing.ini", folder + "/missing.ini"));
}

#ifndef _WIN32
TEST(FileIdentityTest, ASymbolicLinkIsTheFileItNames) {
  const std::string folder = MakeTempFolder();
  WriteBytes(folder + "/a.ini", "a");
  // A relative target is resolved from the link's own folder, not from the working directory.
  std::filesystem::create_symlink("a.ini", folder + "/link.ini");
  std::filesystem::create_symlink("link.ini", folder + "/chain.ini");
  // Following this link ends at nothing, so it has no identity to compare.
  std::filesystem::create_symlink("missing.ini", folder + "/dangling.ini");
  EXPECT_TRUE(SameFile(folder + "/a.ini", folder + "/link.ini"));
  EXPECT_TRUE(SameFile(folder + "/chain.ini", folder + "/a.ini"));
  EXPECT_FALSE(SameFile(folder + "/dangling.ini", folder + "/a.ini"));
}
#endif

}  // namespace
