// Writes that fail halfway or are refused: the real executable must report
// them, leave no file behind and keep an existing file exactly as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "process.h"
#include "test_support.h"

namespace {

const std::string kPrompts = "请输入DIY文件的路径：请输入编译后的lvb文件的保存路径：";
const std::string kOld = "the author's previous level";

class FaultInjectionTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTempFolder();
    chmod(folder.c_str(), 0755);  // readable by the unprivileged user below
    std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/large.ini", folder + "/large.ini");
    chmod((folder + "/large.ini").c_str(), 0644);
  }
  std::vector<std::string> Files(const std::string& in) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(in)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string folder;
};

TEST_F(FaultInjectionTest, AWriteCutShortByTheFileSizeLimitKeepsTheOldFile) {
  WriteBytes(folder + "/out.lvb", kOld);
  // 8 blocks of 512 bytes: the 15 KiB level fails halfway through the write.
  const ProcessResult r = RunProcess({"/bin/sh", "-c", "ulimit -f 8 && exec \"$0\"", DIY2LVB_EXE},
                                     "large.ini\nout.lvb\n", folder, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, kPrompts + "无法写入“out.lvb”：文件过大\n请按任意键继续. . .\n");
  const auto kept = ReadBytes(folder + "/out.lvb");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), kOld);
  EXPECT_EQ(Files(folder), (std::vector<std::string>{"large.ini", "out.lvb"}));
}

TEST_F(FaultInjectionTest, AFolderWithoutWritePermissionKeepsTheOldFile) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to run the tool as an unprivileged user";
  const std::string locked = folder + "/locked";
  std::filesystem::create_directory(locked);
  WriteBytes(locked + "/out.lvb", kOld);
  chmod((locked + "/out.lvb").c_str(), 0666);  // the file itself is writable; the folder is not
  chmod(locked.c_str(), 0555);
  const ProcessResult r =
      RunProcess({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", DIY2LVB_EXE},
                 "large.ini\nlocked/out.lvb\n", folder, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, kPrompts + "无法写入“locked/out.lvb”：没有写入权限\n请按任意键继续. . .\n");
  const auto kept = ReadBytes(locked + "/out.lvb");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), kOld);
  EXPECT_EQ(Files(locked), std::vector<std::string>{"out.lvb"});
}

// The file itself lacks the write bit for this user: replacing it through the
// writable folder would undo that, so it is refused as writing in place would be.
TEST_F(FaultInjectionTest, AFileTheUserMayNotWriteIsKept) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to run the tool as an unprivileged user";
  chmod(folder.c_str(), 0777);
  WriteBytes(folder + "/out.lvb", kOld);
  chmod((folder + "/out.lvb").c_str(), 0444);
  const ProcessResult r =
      RunProcess({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", DIY2LVB_EXE},
                 "large.ini\nout.lvb\n", folder, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(r.output, kPrompts + "无法写入“out.lvb”：没有写入权限\n请按任意键继续. . .\n");
  const auto kept = ReadBytes(folder + "/out.lvb");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), kOld);
  EXPECT_EQ(Files(folder), (std::vector<std::string>{"large.ini", "out.lvb"}));
}

// A run ended by a signal in the middle of writing (injected at the fsync)
// leaves the old file and nothing beside it: with an unnamed temporary file,
// and with a named one where /proc is missing and the file cannot be named later.
TEST_F(FaultInjectionTest, ASignalDuringTheWriteLeavesNoTemporaryFile) {
  if (geteuid() != 0 || access("/usr/bin/strace", X_OK) != 0 || access("/usr/bin/unshare", X_OK) != 0)
    GTEST_SKIP() << "needs root, strace and unshare";
  if (RunProcess({"/usr/bin/strace", "-o", "/dev/null", "/bin/true"}, "", folder).exitCode != 0)
    GTEST_SKIP() << "strace may not trace here";
  // A container may refuse a mount namespace: then only the usual way is tried.
  const bool procCanBeHidden =
      RunProcess({"/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount -t tmpfs none /proc"}, "", folder).exitCode == 0;
  // Where the temporary file has no name, even SIGKILL leaves nothing.
  for (const char* signal : {"INT", "TERM", "HUP", "KILL"}) {
    for (const bool withoutProc : {false, true}) {
      if (withoutProc && (!procCanBeHidden || std::string(signal) == "KILL")) continue;
      WriteBytes(folder + "/out.lvb", kOld);
      std::vector<std::string> argv = {"/usr/bin/strace",
                                       "-f",
                                       "-o",
                                       "/dev/null",
                                       "-e",
                                       "trace=fsync",
                                       "-e",
                                       std::string("inject=fsync:signal=") + signal};
      if (withoutProc) {
        for (const char* a : {"/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount -t tmpfs none /proc && exec \"$0\""})
          argv.push_back(a);
      }
      argv.push_back(DIY2LVB_EXE);
      const ProcessResult r = RunProcess(argv, "large.ini\nout.lvb\n", folder, {"LC_ALL=C.UTF-8"});
      const std::string name = std::string(signal) + (withoutProc ? " without /proc" : "");
      EXPECT_EQ(r.exitCode, -1) << name << ": the signal did not end the run";
      const auto kept = ReadBytes(folder + "/out.lvb");
      EXPECT_EQ(std::string(kept.begin(), kept.end()), kOld) << name;
      EXPECT_EQ(Files(folder), (std::vector<std::string>{"large.ini", "out.lvb"})) << name;
    }
  }
}

TEST_F(FaultInjectionTest, APathTheKernelRefusesIsReported) {
  const ProcessResult r = RunProcess({DIY2LVB_EXE}, "large.ini\n/proc/self/out.lvb\n", folder, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output.rfind(kPrompts + "无法写入“/proc/self/out.lvb”：", 0), 0u) << r.output;
}

TEST_F(FaultInjectionTest, ADeviceIsRefused) {
  const ProcessResult r = RunProcess({DIY2LVB_EXE}, "large.ini\n/dev/null\n", folder, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(r.output, kPrompts + "无法写入“/dev/null”：这是一个设备\n请按任意键继续. . .\n");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(FaultInjectionTest, ADescriptionThatIsAFolderOrDeviceReadsAsEmpty) {
  for (const char* path : {".", "/dev/zero", "/dev/null"}) {
    const ProcessResult r = RunProcess({DIY2LVB_EXE}, std::string(path) + "\nout.lvb\n", folder, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(r.output, "请输入DIY文件的路径：必须定义关卡名\n请按任意键继续. . .\n") << path;
  }
}

}  // namespace

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;  // its shadow memory needs more address space than the limit below
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(FaultInjectionTest, RunningOutOfMemoryIsReportedNotACrash) {
  if (kAddressSanitizer) GTEST_SKIP() << "not under AddressSanitizer";
  // A line is held whole while it is read: one of 320 MiB (a sparse file,
  // so no disk holds it) needs more than the 192 MiB of address space allowed here.
  WriteBytes(folder + "/many.ini", "");
  std::filesystem::resize_file(folder + "/many.ini", uintmax_t{320} << 20);
  const ProcessResult r = RunProcess({"/bin/sh", "-c", "ulimit -v 196608 && exec \"$0\"", DIY2LVB_EXE},
                                     "many.ini\nout.lvb\n", folder, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "请输入DIY文件的路径：内存不足，无法完成编译\n请按任意键继续. . .\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/out.lvb"));
}

}  // namespace

namespace {

bool CanTrace(const std::string& folder) {
  return geteuid() == 0 && access("/usr/bin/strace", X_OK) == 0 &&
         RunProcess({"/usr/bin/strace", "-o", "/dev/null", "/bin/true"}, "", folder).exitCode == 0;
}

// SIGKILL at the rename (no handler runs) leaves a named temporary file;
// the next run that writes in that folder removes it, whatever it writes.
TEST_F(FaultInjectionTest, AKillAtTheRenameLeavesNothingOnceTheNextRunHasWritten) {
  if (!CanTrace(folder)) GTEST_SKIP() << "needs root and strace";
  const bool procCanBeHidden =
      access("/usr/bin/unshare", X_OK) == 0 &&
      RunProcess({"/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount -t tmpfs none /proc"}, "", folder).exitCode == 0;
  for (const bool withoutProc : {false, true}) {
    if (withoutProc && !procCanBeHidden) continue;
    WriteBytes(folder + "/out.lvb", kOld);
    std::vector<std::string> argv = {"/usr/bin/strace",
                                     "-f",
                                     "-o",
                                     "/dev/null",
                                     "-e",
                                     "trace=rename,renameat,renameat2",
                                     "-e",
                                     "inject=rename,renameat,renameat2:signal=KILL"};
    if (withoutProc)
      for (const char* a : {"/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount -t tmpfs none /proc && exec \"$0\""})
        argv.push_back(a);
    argv.push_back(DIY2LVB_EXE);
    const std::string name = withoutProc ? "without /proc" : "with /proc";
    EXPECT_EQ(RunProcess(argv, "large.ini\nout.lvb\n", folder, {"LC_ALL=C.UTF-8"}).exitCode, -1) << name;
    ASSERT_EQ(RunProcess({LVBTOOL_EXE, "compile", "large.ini", "-o", "next.lvb"}, "", folder).exitCode, 0) << name;
    EXPECT_EQ(Files(folder), (std::vector<std::string>{"large.ini", "next.lvb", "out.lvb"})) << name;
    const auto kept = ReadBytes(folder + "/out.lvb");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), kOld) << name;
    std::filesystem::remove(folder + "/next.lvb");
  }
}

// The description is rewritten (as an editor saving in place does) while the
// tool is in its read: held at the read's entry, the tool then reads the new
// text's start under the old size. It notices, reads again and compiles the
// whole new text, or refuses; never a level of part of a file.
TEST_F(FaultInjectionTest, ADescriptionRewrittenWhileItIsReadGivesAWholeLevelOrARefusal) {
  if (!CanTrace(folder)) GTEST_SKIP() << "needs root and strace";
  std::filesystem::copy_file(DIY2LVB_SOURCE_DIR "/examples/demo.ini", folder + "/demo.ini");
  const std::vector<std::string> env = {"LC_ALL=C.UTF-8", "SOURCE_DATE_EPOCH=1706402496"};
  ASSERT_EQ(RunProcess({LVBTOOL_EXE, "compile", "large.ini", "-o", "large.lvb"}, "", folder, env).exitCode, 0);
  const auto whole = ReadBytes(folder + "/large.lvb");
  for (const bool dialogue : {false, true}) {
    std::filesystem::copy_file(folder + "/demo.ini", folder + "/desc.ini",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(folder + "/out.lvb");
    // Only the read of desc.ini is held, for 1.5 s; the rewrite comes 0.5 s after the start.
    const std::string tool = dialogue ? std::string("\"$1\" <&3") : std::string("\"$1\" compile desc.ini -o out.lvb");
    const std::string script =
        "exec 3<&0; /usr/bin/strace -f -o /dev/null -P \"$PWD/desc.ini\" -e trace=read "
        "-e inject=read:delay_enter=1500000:when=1 " +
        tool + " & sleep 0.5; cat large.ini > desc.ini; wait $!";
    const ProcessResult r = RunProcess({"/bin/sh", "-c", script, "sh", dialogue ? DIY2LVB_EXE : LVBTOOL_EXE},
                                       "desc.ini\nout.lvb\n", folder, env);
    const std::string name = dialogue ? "diy2lvb" : "lvbtool";
    if (std::filesystem::exists(folder + "/out.lvb")) {
      // diy2lvb stamps the level with the time of day: the rest must be the whole new level.
      auto got = ReadBytes(folder + "/out.lvb");
      ASSERT_EQ(got.size(), whole.size()) << name << ": a level of part of the file";
      EXPECT_TRUE(std::equal(got.begin() + 4, got.end() - 4, whole.begin() + 4)) << name;
    } else {
      EXPECT_NE(r.error + r.output, "") << name;
    }
  }
}

TEST_F(FaultInjectionTest, AnEndlessStandardInputStopsAtTheLimit) {
  if (kAddressSanitizer) GTEST_SKIP() << "not under AddressSanitizer";
  // The 4 GiB a file may hold, and no more: the address space is limited to 6 GiB.
  ProcessResult r = RunProcess({"/bin/sh", "-c", "ulimit -v 6291456 && exec \"$0\" dump - < /dev/zero", LVBTOOL_EXE},
                               "", folder, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.error, "（标准输入）: 无法读取：文件过大（4 GiB 或以上）\n");
  // The dialogue's answer is a path: an endless line is one no system takes.
  r = RunProcess({"/bin/sh", "-c", "ulimit -v 1048576 && exec \"$0\" < /dev/zero", DIY2LVB_EXE}, "", folder,
                 {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "请输入DIY文件的路径：必须定义关卡名\n请按任意键继续. . .\n");
}

}  // namespace
