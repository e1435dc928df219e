/*
 * Exercises writing a file so that its target holds either its old contents or all of the new,
 * through the one-call WriteWholeFile and through OutputFile's Create, Write and Commit. The tests
 * work in a folder from MakeTempFolder, and many end by comparing its full listing, so a stray
 * temporary file fails them as surely as wrong contents. An empty result means success, which is
 * why the good path reads EXPECT_FALSE; a set one carries the kind of failure. Cases that depend
 * on the system's own rules, such as device names, permissions, links, pipes and locks, are split
 * between Windows and the rest.
 */
#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "test_support.h"
#include "text/cp936.h"

namespace {

// As long as the "old" that several tests start from, so a size alone cannot tell whether a file
// was replaced.
const uint8_t kBytes[] = {1, 2, 3};

// Sorted because directory_iterator promises no order. Names starting with a dot are listed too,
// so a temporary file left behind shows up. The order is by byte, capitals before small letters.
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
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  // The write between is checked with EXPECT, not ASSERT, so that a failure there still reaches
  // the line that restores it.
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

// Found by GoogleTest through the namespace of FailureCase; a failing case is then shown by its
// path instead of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class OutputFileFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(OutputFileFailureTest, ReportsTheReasonAndLeavesTheFolderAsItWas) {
  const std::string folder = MakeTempFolder();
  // Both entries serve as targets: "sub" is a folder where a file is wanted, and "file" stands
  // where a path needs a folder. They also show that a refused write changed nothing.
  std::filesystem::create_directory(folder + "/sub");
  WriteBytes(folder + "/file", "keep");
  // The empty path is passed on as it is; joined to the folder it would name the folder itself and
  // test kIsFolder instead.
  const std::string path = GetParam().path.empty() ? "" : folder + "/" + GetParam().path;
  const auto failure = WriteWholeFile(path, kBytes, 3);
  // Has to stop the test here, since the next line reads through the optional.
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, GetParam().reason);
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"file", "sub"}));
  EXPECT_EQ(ReadBytes(folder + "/file"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileFailureTest,
                         testing::Values(FailureCase{"", WriteFailure::Kind::kEmptyPath},
                                         FailureCase{"nodir/out.lvb", WriteFailure::Kind::kNoFolder},
                                         FailureCase{"sub", WriteFailure::Kind::kIsFolder}));

// A temporary name made by adding to the output's own would pass the 255 limit here and fail.
TEST(OutputFileTest, AnyNameTheFileSystemTakesWorks) {
  const std::string folder = MakeTempFolder();
  const std::string name(255, 'n');  // the longest name; the temporary name is shorter
  EXPECT_FALSE(WriteWholeFile(folder + "/" + name, kBytes, 3));
  EXPECT_EQ(Listing(folder), std::vector<std::string>{name});
}

TEST(OutputFileTest, KeepingAnExistingFileLeavesItAsItWas) {
  const std::string folder = MakeTempFolder();
  WriteBytes(folder + "/out.ini", "the author's own");
  // With kKeep an existing file is a failure of its own kind, and its 16 bytes must survive.
  const auto failure = WriteWholeFile(folder + "/out.ini", kBytes, 3, IfExists::kKeep);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, WriteFailure::Kind::kExists);
  EXPECT_EQ(ReadBytes(folder + "/out.ini").size(), 16u);
  // kKeep refuses only what is there already: a new name is written as usual.
  EXPECT_FALSE(WriteWholeFile(folder + "/new.ini", kBytes, 3, IfExists::kKeep));
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"new.ini", "out.ini"}));
}

// Many pieces (more than one system call takes), empty ones among them, in
// more than one Write: the file holds them in order, and only once committed.
TEST(OutputFileTest, PiecesAreWrittenInOrderAndPutInPlaceByCommit) {
  const std::string folder = MakeTempFolder();
  WriteBytes(folder + "/out.lvb", "old");
  // 309000 bytes. The first 3000 pieces have sizes 0 to 6 in turn and take 8994 of them, so the
  // last piece, number 3001, holds the remaining 300006.
  std::vector<uint8_t> bytes(3000 * 3 + 300000);
  // i * 7 alone would repeat every 256 bytes and hide a block written twice or out of place. The
  // added i / 251 shifts the pattern: byte 0 is 0, byte 256 is 1.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  std::vector<OutputPiece> pieces;
  for (size_t at = 0, i = 0; at < bytes.size(); ++i) {
    const size_t size = i < 3000 ? i % 7 : bytes.size() - at;
    // A piece points into bytes and copies nothing, so bytes must keep its size until the last
    // Write. Pieces with i % 7 == 0 are empty and leave at where it is.
    pieces.push_back(OutputPiece{bytes.data() + at, size});
    at += size;
  }
  auto created = OutputFile::Create(folder + "/out.lvb");
  ASSERT_TRUE(std::holds_alternative<OutputFile>(created));
  OutputFile file = std::move(std::get<OutputFile>(created));  // moved: still the same file
  const std::span<const OutputPiece> all(pieces);
  // The second call gets the other 1767 pieces and must continue where this one ended.
  EXPECT_FALSE(file.Write(all.first(1234)));
  EXPECT_FALSE(file.Write(all.subspan(1234)));
  // Everything is written by now, yet the target still reads as before: only Commit puts the new
  // file in its place.
  EXPECT_EQ(ReadBytes(folder + "/out.lvb"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(ReadBytes(folder + "/out.lvb"), bytes);
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"out.lvb"});
}

TEST(OutputFileTest, AFileLeftUncommittedLeavesNothingBehind) {
  const std::string folder = MakeTempFolder();
  WriteBytes(folder + "/old.lvb", "old");
  // One target exists and one does not: dropping the file must neither change the first nor create
  // the second. created is destroyed at the end of each round, and that is what discards the
  // temporary.
  for (const char* name : {"old.lvb", "new.lvb"}) {
    auto created = OutputFile::Create(folder + "/" + name);
    ASSERT_TRUE(std::holds_alternative<OutputFile>(created)) << name;
    const OutputPiece piece{kBytes, 3};
    EXPECT_FALSE(std::get<OutputFile>(created).Write(std::span(&piece, 1))) << name;
  }
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"old.lvb"});
  EXPECT_EQ(ReadBytes(folder + "/old.lvb"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

// Each open file has its own temporary: committed or dropped in any order, each keeps to its own.
TEST(OutputFileTest, FilesOpenAtOnceKeepApart) {
  const std::string folder = MakeTempFolder();
  std::vector<OutputFile> files;
  for (const char* name : {"a.lvb", "b.lvb", "c.lvb"}) {
    auto created = OutputFile::Create(folder + "/" + name);
    ASSERT_TRUE(std::holds_alternative<OutputFile>(created)) << name;
    files.push_back(std::move(std::get<OutputFile>(created)));
    // The content is the first letter of the name, so a mix-up between the open files would show.
    const OutputPiece piece{name, 1};
    EXPECT_FALSE(files.back().Write(std::span(&piece, 1)));
  }
  EXPECT_FALSE(files[2].Commit());
  // Drops b.lvb uncommitted. The vector moves c.lvb, already committed, down into its place, so
  // this also runs move assignment over a file that still has a temporary.
  files.erase(files.begin() + 1);
  EXPECT_FALSE(files[0].Commit());
  // Destroying committed files must not take away what they put in place.
  files.clear();
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"a.lvb", "c.lvb"}));
  EXPECT_EQ(ReadBytes(folder + "/c.lvb"), std::vector<uint8_t>{'c'});
}

#ifdef _WIN32
TEST(OutputFileTest, AReadOnlyFileIsKept) {
  const std::string folder = MakeTempFolder();
  WriteBytes(folder + "/out.lvb", "old");
  // On Windows, taking away the write permissions sets the read-only attribute, which Create looks
  // at before it makes a temporary.
  std::filesystem::permissions(
      folder + "/out.lvb",
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
  const auto failure = WriteWholeFile(folder + "/out.lvb", kBytes, 3);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, WriteFailure::Kind::kNoPermission);
  EXPECT_EQ(ReadBytes(folder + "/out.lvb").size(), 3u);
  // The new bytes are three long as well, so the first byte shows which contents are there.
  EXPECT_EQ(ReadBytes(folder + "/out.lvb")[0], 'o');
  std::filesystem::permissions(folder + "/out.lvb", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

// Every spelling of a device name, in any folder and with any extension, is no file to create.
TEST(OutputFileTest, ANameWindowsKeepsForADeviceIsRefused) {
  const std::string folder = MakeTempFolder();
  for (const char* name :
       {"NUL", "nul.lvb", "CON", "con.ini", "Aux.lvb", "prn", "COM1.lvb", "lpt9", "NUL .lvb", "conout$"}) {
    // The name is cut at its first dot, loses trailing spaces and is compared in capitals: "NUL
    // .lvb" becomes "NUL " and then "NUL".
    const auto failure = WriteWholeFile(folder + "/" + name, kBytes, 3);
    ASSERT_TRUE(failure) << name;
    EXPECT_EQ(failure->kind, WriteFailure::Kind::kReservedName) << name;
  }
  // Near misses that are ordinary files: 0 is outside the digits 1 to 9, LPT10 has five characters
  // instead of four, and the other two only begin like a device name.
  for (const char* name : {"COM0.lvb", "console.lvb", "nul-level.lvb", "LPT10.lvb"})
    EXPECT_FALSE(WriteWholeFile(folder + "/" + name, kBytes, 3)) << name;
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"COM0.lvb", "LPT10.lvb", "console.lvb", "nul-level.lvb"}));
}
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
  // Leaves room for one last name. From a folder of 30 bytes, 19 rounds of 201 give 3849, and the
  // name below takes 4094 - 3849 = 245.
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
    // chmod sets the mode exactly, whereas the mode given when a file is created is cut by the
    // umask.
    chmod((folder + "/out.lvb").c_str(), mode);
    EXPECT_FALSE(WriteWholeFile(folder + "/out.lvb", kBytes, 3));
    struct stat info {};
    stat((folder + "/out.lvb").c_str(), &info);
    // The mask drops the file type, which st_mode holds beside the permissions.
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
  // The mode is checked again here because the new file has to receive both owner and mode, and
  // one must not undo the other.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A link at the output is kept, and the file it names written or created.
TEST(OutputFileTest, ASymbolicLinkIsWrittenThrough) {
  const std::string folder = MakeTempFolder();
  std::filesystem::create_directory(folder + "/levels");
  WriteBytes(folder + "/levels/old.lvb", "old");
  // A relative target counts from the link's own folder, not from the current one. chain.lvb needs
  // two steps to reach its file, and dangling.lvb names a file that does not exist yet in a folder
  // that does.
  std::filesystem::create_symlink("levels/old.lvb", folder + "/to-old.lvb");
  std::filesystem::create_symlink("to-old.lvb", folder + "/chain.lvb");
  std::filesystem::create_symlink("levels/new.lvb", folder + "/dangling.lvb");
  std::filesystem::create_symlink(folder + "/levels/absolute.lvb", folder + "/absolute.lvb");
  for (const char* link : {"chain.lvb", "dangling.lvb", "absolute.lvb"}) {
    EXPECT_FALSE(WriteWholeFile(folder + "/" + link, kBytes, 3)) << link;
    // Renaming the temporary onto the link itself would leave a plain file here.
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/" + link)) << link;
    EXPECT_EQ(ReadBytes(folder + "/" + link), std::vector<uint8_t>(kBytes, kBytes + 3)) << link;
  }
  EXPECT_EQ(Listing(folder + "/levels"), (std::vector<std::string>{"absolute.lvb", "new.lvb", "old.lvb"}));
  EXPECT_EQ(WriteWholeFile(folder + "/to-old.lvb", kBytes, 3, IfExists::kKeep)->kind, WriteFailure::Kind::kExists);
  // The loop above has created levels/new.lvb, so this link no longer dangles.
  EXPECT_EQ(WriteWholeFile(folder + "/dangling.lvb", kBytes, 3, IfExists::kKeep)->kind, WriteFailure::Kind::kExists);
}

TEST(OutputFileTest, ALinkThatLeadsNowhereIsAnErrorWithItsReason) {
  const std::string folder = MakeTempFolder();
  std::filesystem::create_symlink("b.lvb", folder + "/a.lvb");
  std::filesystem::create_symlink("a.lvb", folder + "/b.lvb");
  // Unlike dangling.lvb above, the folder itself is missing here, so there is nowhere to create
  // the file.
  std::filesystem::create_symlink("nodir/x.lvb", folder + "/lost.lvb");
  EXPECT_EQ(WriteWholeFile(folder + "/a.lvb", kBytes, 3)->kind, WriteFailure::Kind::kLinkLoop);
  EXPECT_EQ(WriteWholeFile(folder + "/lost.lvb", kBytes, 3)->kind, WriteFailure::Kind::kNoFolder);
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"a.lvb", "b.lvb", "lost.lvb"}));
}

// No file to write into is opened at all: a pipe without a reader would hold the run for ever.
TEST(OutputFileTest, APipeADeviceAndASocketAreRefusedWithoutWaiting) {
  const std::string folder = MakeTempFolder();
  // WebAssembly's runtime makes no real pipe or socket of its own: those cases are left out there.
  const bool piped =
      mkfifo((folder + "/pipe.lvb").c_str(), 0644) == 0 && std::filesystem::is_fifo(folder + "/pipe.lvb");
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = folder + "/socket.lvb";
  // Strictly less, to keep a zero after the path: copy adds none, and the one there comes from the
  // zeroed address.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  const bool bound = bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // The refusal must look at what the link leads to, not at the link.
  std::filesystem::create_symlink("pipe.lvb", folder + "/to-pipe.lvb");
  using K = WriteFailure::Kind;
  const std::pair<std::string, K> cases[] = {{folder + "/pipe.lvb", K::kFifo},
                                             {folder + "/to-pipe.lvb", K::kFifo},
                                             {socketPath, K::kSocket},
                                             {"/dev/null", K::kDevice},
                                             {"/dev/tty", K::kDevice}};
  for (const auto& [path, reason] : cases) {
    if ((path == socketPath && !bound) || (reason == K::kFifo && !piped)) continue;
    const auto failure = WriteWholeFile(path, kBytes, 3);
    ASSERT_TRUE(failure) << path;
    EXPECT_EQ(failure->kind, reason) << path;
  }
  close(listening);
  // The expected listing names both the pipe and the socket, so it holds only where both could be
  // made. Closing a socket leaves its name in the folder.
  if (bound && piped) {
    EXPECT_EQ(Listing(folder), (std::vector<std::string>{"pipe.lvb", "socket.lvb", "to-pipe.lvb"}));
  }
}

// The names of the process's own streams are written to those streams, not
// taken for files (a pipe's /proc link names no file).
TEST(OutputFileTest, AStreamOfTheProcessIsWrittenToAsItIs) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Two spellings of the same descriptor. The second round works only if the first write left the
  // stream open.
  for (const std::string& path : {"/proc/self/fd/" + std::to_string(ends[1]), "/dev/fd/" + std::to_string(ends[1])}) {
    EXPECT_FALSE(WriteWholeFile(path, kBytes, 3)) << path;
    uint8_t got[3] = {};
    // Three bytes fit in the pipe's buffer, so the write returns before anything is read and one
    // thread can do both.
    ASSERT_EQ(read(ends[0], got, 3), 3) << path;
    EXPECT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(kBytes, kBytes + 3)) << path;
  }
  close(ends[0]);
  close(ends[1]);
}

// What a run killed at its rename leaves (a temporary file that no run holds)
// goes with the next write in that folder; a run's own, and any other file, stay.
TEST(OutputFileTest, TheNextWriteRemovesTheLeftoversOfAKilledRunAndNothingElse) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "no locks under Node: leftovers are kept";
#endif
  const std::string folder = MakeTempFolder();
  // Each differs from a leftover in one respect: five characters instead of six, capitals, no
  // program name, no leading dot. The last has a proper name and is kept for its lock alone.
  const std::vector<std::string> others = {".diy2lvb-abc12.tmp", ".diy2lvb-ABC123.tmp", ".other.tmp",
                                           "diy2lvb-abc123.tmp", ".diy2lvb-held00.tmp"};
  for (const std::string& name : others) WriteBytes(folder + "/" + name, "keep");
  WriteBytes(folder + "/.diy2lvb-dead00.tmp", "left over");
  // A folder stays even when its name fits.
  std::filesystem::create_directory(folder + "/.diy2lvb-dir000.tmp");
  // Held as a running write holds its own.
  const int held = open((folder + "/.diy2lvb-held00.tmp").c_str(), O_RDONLY);
  // An flock lock belongs to the open file, not to the process, so a write in this same process
  // meets it as it would another run's.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_FALSE(WriteWholeFile(folder + "/out.lvb", kBytes, 3));
  // Closing gives up the lock, so it has to wait until the write has looked at the leftovers.
  close(held);
  std::vector<std::string> expected = others;
  expected.push_back(".diy2lvb-dir000.tmp");
  expected.push_back("out.lvb");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(folder), expected);
}
#endif

}  // namespace
