/*
 * Checks that output appears under its final name only once it is complete, and that temporaries
 * left by ended processes are cleared away. An OutputFile is created for a target, written, and
 * then kept, discarded or staged; a StagingFolder collects staged files and puts them in place
 * together. The tests judge this from outside, by reading the targets and listing the folder after
 * each stage.
 */
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/staging_folder.h"
#include "test_support.h"

namespace qrfx {
namespace {

namespace fs = std::filesystem;

// Directory iteration has no fixed order, so the names are sorted to be comparable. Names starting
// with a dot are listed too, which is how a leftover temporary would show up.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFile, ReplacesTheTargetOnlyWhenKept) {
  test::TempDir dir;
  test::WriteFile(dir / "out.csv", "old\r\n");
  OutputFile file;
  ASSERT_TRUE(file.Create(dir / "out.csv"));
  EXPECT_TRUE(file.ReplacesFile());
  file.Write("new\r\n");
  // Flushing pushes the text out without publishing it, so the checks that follow see the state
  // between writing and keeping.
  ASSERT_TRUE(file.Flush());
  // Written, but not yet under the target's name, nor under any other: a
  // kill now leaves nothing behind.
  EXPECT_EQ(test::ReadFile(dir / "out.csv"), "old\r\n");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.csv"});
  ASSERT_TRUE(file.Keep());
  EXPECT_EQ(test::ReadFile(dir / "out.csv"), "new\r\n");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.csv"});
}

TEST(OutputFile, DiscardedOrDestroyedLeavesTheTargetAsItWas) {
  test::TempDir dir;
  test::WriteFile(dir / "out.csv", "old\r\n");
  {
    OutputFile file;
    ASSERT_TRUE(file.Create(dir / "out.csv"));
    file.Write("new\r\n");
    file.Discard();
  }
  {
    // Neither Keep nor Discard is called here; the destructor at the end of the block has to drop
    // the text, and new.csv must not appear.
    OutputFile file;
    ASSERT_TRUE(file.Create(dir / "new.csv"));
    file.Write("never kept\r\n");
  }
  EXPECT_EQ(test::ReadFile(dir / "out.csv"), "old\r\n");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.csv"});
}

TEST(OutputFile, FollowsALinkAndKeepsThePermissions) {
  test::TempDir dir;
  fs::create_directory(dir / "data");
  test::WriteFile(dir / "data/prices.csv", "old\r\n");
  ::chmod((dir / "data/prices.csv").c_str(), 0640);
  // The link's text is relative, so it has to be resolved against the folder holding the link, not
  // the working directory of the test.
  fs::create_symlink("data/prices.csv", dir / "out.csv");
  OutputFile file;
  ASSERT_TRUE(file.Create(dir / "out.csv"));
  // The target is the file behind the link. Replacing out.csv itself would turn the link into a
  // plain file and leave the old prices in data.
  EXPECT_EQ(file.target(), dir / "data/prices.csv");
  file.Write("new\r\n");
  ASSERT_TRUE(file.Keep());
  EXPECT_TRUE(fs::is_symlink(dir / "out.csv"));
  EXPECT_EQ(test::ReadFile(dir / "data/prices.csv"), "new\r\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "data/prices.csv").c_str(), &st), 0);
  // The mask removes the file type bits, leaving the permission bits to compare with the 0640 set
  // before the replacement.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A device must not be replaced by a regular file, so ReplacesFile is false and the device must
// still exist after Keep.
TEST(OutputFile, DevicesAreWrittenDirectly) {
  OutputFile null;
  ASSERT_TRUE(null.Create("/dev/null"));
  EXPECT_FALSE(null.ReplacesFile());
  null.Write("dropped\r\n");
  EXPECT_TRUE(null.Keep());
  EXPECT_TRUE(fs::exists("/dev/null"));

  OutputFile full;
  ASSERT_TRUE(full.Create("/dev/full"));
  full.Write("no room\r\n");
  // Every write to /dev/full fails with ENOSPC. Write's result is not looked at here, so Keep has
  // to report the failure and error() has to hold its cause.
  EXPECT_FALSE(full.Keep());
  EXPECT_EQ(full.error(), ENOSPC);
  EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST(OutputFile, WhatCannotBeCreatedSaysWhy) {
  test::TempDir dir;
  struct Case {
    std::string target;
    int error;
  } cases[] = {
      {dir / "missing/out.csv", ENOENT},
      {dir.path(), EISDIR},
  };
  test::WriteFile(dir / "file", "x");
  for (const Case& c : cases) {
    OutputFile file;
    EXPECT_FALSE(file.Create(c.target)) << c.target;
    EXPECT_EQ(file.error(), c.error) << c.target;
    // The check made in advance must give the same error number as a real attempt, with 0 meaning
    // the file can be created.
    EXPECT_EQ(CheckCanCreate(c.target), c.error) << c.target;
  }
  EXPECT_EQ(CheckCanCreate(dir / "file/out.csv"), ENOTDIR);
  EXPECT_EQ(CheckCanCreate(dir / "new.csv"), 0);
  EXPECT_EQ(CheckCanCreate(dir / "file"), 0);
  EXPECT_EQ(CheckCanCreate("/dev/null"), 0);
  // Asking about new.csv must not create it, and the failed attempts must leave no temporary
  // behind.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"file"});
}

// The number of a process that has ended.
long GonePid() {
  pid_t pid = ::fork();
  // The child leaves through _exit so that it runs none of the exit handlers or buffer flushes
  // inherited from the test program. The parent then waits for it, because a child not waited for
  // keeps its process number in use.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(TemporaryFiles, OnlyThoseOfEndedProcessesAreRemoved) {
  test::TempDir dir;
  const std::string gone = std::to_string(GonePid());
  const std::string mine = std::to_string(::getpid());
  test::WriteFile(dir / ("out.csv"), "kept\r\n");
  test::WriteFile(dir / (".out.csv.qrfx-" + gone + "-0"), "left by a kill");
  test::WriteFile(dir / (".out.csv.qrfx-" + mine + "-0"), "being written");
  test::WriteFile(dir / (".out.csv.qrfx-1-0"), "a live process's");
  // The extra .bak breaks the pattern, so this file stays although its number belongs to an ended
  // process. The link below fits the pattern but must stay as well.
  test::WriteFile(dir / (".out.csv.qrfx-" + gone + "-0.bak"), "the user's");
  fs::create_symlink("out.csv", dir / (".link.qrfx-" + gone + "-0"));
  // A staging folder of the ended process: its numbered files go, and the
  // folder with them; one that holds something else stays with that.
  fs::create_directory(dir / (".staging.qrfx-" + gone + "-0"));
  test::WriteFile(dir / (".staging.qrfx-" + gone + "-0/0"), "a");
  test::WriteFile(dir / (".staging.qrfx-" + gone + "-0/17"), "b");
  fs::create_directory(dir / (".staging.qrfx-" + gone + "-1"));
  test::WriteFile(dir / (".staging.qrfx-" + gone + "-1/0"), "a");
  test::WriteFile(dir / (".staging.qrfx-" + gone + "-1/notes.txt"), "the user's");
  // A whole directory staged: its files bear their own names.
  fs::create_directory(dir / (".directory.qrfx-" + gone + "-0"));
  test::WriteFile(dir / (".directory.qrfx-" + gone + "-0/MASTER"), "a");
  test::WriteFile(dir / (".directory.qrfx-" + gone + "-0/F1.DAT"), "b");

  RemoveStaleTemporaries(dir.path());
  // Gone from this list are the ended process's .out.csv file, its staging folder -0 and its
  // .directory folder.
  std::vector<std::string> expected = {
      ".link.qrfx-" + gone + "-0", ".out.csv.qrfx-" + gone + "-0.bak", ".out.csv.qrfx-" + mine + "-0",
      ".out.csv.qrfx-1-0",         ".staging.qrfx-" + gone + "-1",     "out.csv",
  };
  // The process numbers differ from run to run, and with them the order of the names, so the list
  // is sorted the same way as Entries.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(dir.path()), expected);
  // The numbered file 0 is removed even though notes.txt keeps the folder itself in place.
  EXPECT_EQ(Entries(dir / (".staging.qrfx-" + gone + "-1")), std::vector<std::string>{"notes.txt"});
}

// Files of several targets wait complete, unseen, until all are put in place.
TEST(StagingFolder, PutsTheLastFileOfEachTargetInPlaceAtOnce) {
  test::TempDir dir;
  test::WriteFile(dir / "A.csv", "old A\r\n");
  test::WriteFile(dir / "B.csv", "old B\r\n");
  // Writes one complete file and hands it to the staging folder: Add supplies the path for the
  // target, and Stage puts the text there instead of under the target's name. A failed ASSERT
  // leaves only this lambda, not the test.
  auto stage = [&](StagingFolder& staged, const std::string& name, const std::string& text) {
    OutputFile file;
    ASSERT_TRUE(file.Create(dir / name));
    file.Write(text);
    ASSERT_TRUE(file.Stage(staged.Add(file.target())));
  };
  {
    StagingFolder staged;
    ASSERT_TRUE(staged.Open(dir.path()));
    stage(staged, "A.csv", "new A\r\n");
    stage(staged, "C.csv", "new C\r\n");
    // Latest leads to the staged text, so a later step can read A.csv's new content while the
    // target still holds the old.
    EXPECT_EQ(test::ReadFile(staged.Latest(dir / "A.csv")), "new A\r\n");
    // A.csv is staged a second time, so three files wait for two targets; only "newer A" may reach
    // A.csv.
    stage(staged, "A.csv", "newer A\r\n");
    EXPECT_EQ(test::ReadFile(dir / "A.csv"), "old A\r\n");
    EXPECT_FALSE(fs::exists(dir / "C.csv"));
    ASSERT_TRUE(staged.PutInPlace());
  }
  EXPECT_EQ(test::ReadFile(dir / "A.csv"), "newer A\r\n");
  EXPECT_EQ(test::ReadFile(dir / "B.csv"), "old B\r\n");
  EXPECT_EQ(test::ReadFile(dir / "C.csv"), "new C\r\n");
  // The block above has ended, so the staging folder must have been removed along with the
  // superseded first version of A.csv.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"A.csv", "B.csv", "C.csv"}));

  {
    StagingFolder staged;  // never put in place: the previous files stay whole
    ASSERT_TRUE(staged.Open(dir.path()));
    stage(staged, "A.csv", "lost\r\n");
    stage(staged, "D.csv", "lost\r\n");
  }
  EXPECT_EQ(test::ReadFile(dir / "A.csv"), "newer A\r\n");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"A.csv", "B.csv", "C.csv"}));
}

}  // namespace
}  // namespace qrfx
