#include "core/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace qrfx {
namespace {

TEST(PathText, KeepsBothSpellingsInStep) {
  PathText<12> path;
  path.AssignUpperCased("Quotes/day");
  EXPECT_EQ(path.view(), "QUOTES/DAY");
  EXPECT_EQ(path.written(), "Quotes/day");
  path.append(".par.long");  // cut to 12 in both
  EXPECT_EQ(path.view(), "QUOTES/DAY.p");
  EXPECT_EQ(path.written(), "Quotes/day.p");
  path = "Chosen.PAR";  // as chosen: both spellings the same
  EXPECT_EQ(path.view(), "Chosen.PAR");
  EXPECT_EQ(path.written(), "Chosen.PAR");
  path.clear();
  EXPECT_TRUE(path.empty());
  EXPECT_TRUE(path.written().empty());
}

TEST(PathText, ANameThatDoesNotExistYetKeepsItsSpelling) {
  test::TempDir dir;
  test::WriteFile(dir / "Existing.csv", "x");
  DosPaths paths;
  paths.MapDrive('C', dir.path());
  PathText<254> path;
  path.AssignUpperCased("C:\\Existing.csv");
  EXPECT_EQ(path.Resolve(paths), dir / "Existing.csv");
  path.AssignUpperCased("C:\\New.csv");
  EXPECT_EQ(path.Resolve(paths), dir / "New.csv");
}

TEST(PathText, TestFindsThePathAsResolveDoes) {
  // The name as written is a file; its upper-cased form names a folder.
  test::TempDir dir;
  test::WriteFile(dir / "tick.txt", "IBM\r\n");
  std::filesystem::create_directory(dir / "TICK.TXT");
  DosPaths paths;
  paths.MapDrive('C', dir.path());
  PathText<254> path;
  path.AssignUpperCased("C:\\tick.txt");
  EXPECT_EQ(path.Resolve(paths), dir / "tick.txt");
  EXPECT_EQ(path.Test(paths), kPathFile);
  path.AssignUpperCased("C:\\Tick.txt");  // no entry spelled so: the upper-case one comes first
  EXPECT_EQ(path.Test(paths), kPathOther);
}

}  // namespace
}  // namespace qrfx
