#include "core/path_text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qrfx
