#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "test_support.h"

namespace qrfx {
namespace {

namespace fs = std::filesystem;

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
  ASSERT_TRUE(file.Flush());
  // Written, but not yet under the target's name.
  EXPECT_EQ(test::ReadFile(dir / "out.csv"), "old\r\n");
  EXPECT_EQ(Entries(dir.path()).size(), 2u);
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
  fs::create_symlink("data/prices.csv", dir / "out.csv");
  OutputFile file;
  ASSERT_TRUE(file.Create(dir / "out.csv"));
  EXPECT_EQ(file.target(), dir / "data/prices.csv");
  file.Write("new\r\n");
  ASSERT_TRUE(file.Keep());
  EXPECT_TRUE(fs::is_symlink(dir / "out.csv"));
  EXPECT_EQ(test::ReadFile(dir / "data/prices.csv"), "new\r\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "data/prices.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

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
    EXPECT_EQ(CheckCanCreate(c.target), c.error) << c.target;
  }
  EXPECT_EQ(CheckCanCreate(dir / "file/out.csv"), ENOTDIR);
  EXPECT_EQ(CheckCanCreate(dir / "new.csv"), 0);
  EXPECT_EQ(CheckCanCreate(dir / "file"), 0);
  EXPECT_EQ(CheckCanCreate("/dev/null"), 0);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"file"});
}

}  // namespace
}  // namespace qrfx
