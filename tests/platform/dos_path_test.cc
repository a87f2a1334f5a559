#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace qrfx {
namespace {

TEST(DosPaths, ResolvesWithoutRegardToCase) {
  test::TempDir dir;
  test::WriteFile(dir / "mstock/data/master", "m");
  test::WriteFile(dir / "mstock/data/F1.DAT", "d");
  test::WriteFile(dir / "Quotes/Prodigy.csv", "p");
  test::WriteFile(dir / "exact/ABC", "upper");
  test::WriteFile(dir / "exact/abc", "lower");
  DosPaths paths;
  paths.MapDrive('c', dir.path());
  struct Case {
    std::string dos, written, real;
  } cases[] = {
      {"C:\\MSTOCK\\DATA\\MASTER", "", dir / "mstock/data/master"},
      {"C:/MSTOCK/DATA/F1.DAT", "", dir / "mstock/data/F1.DAT"},
      {dir.path() + "/QUOTES/PRODIGY.CSV", "", dir / "Quotes/Prodigy.csv"},
      {"C:\\EXACT\\ABC", "", dir / "exact/ABC"},
      {"C:\\EXACT\\ABC", "C:\\exact\\abc", dir / "exact/abc"},  // the spelling typed wins
      // Nothing matches: the spelling the user wrote, from the first missing component on.
      {"C:\\MSTOCK\\NEW\\OUT.CSV", "c:\\mstock\\new\\out.csv", dir / "mstock/new/out.csv"},
      {"C:\\MSTOCK\\OUT.CSV", "", dir / "mstock/OUT.CSV"},
      {"C:\\MSTOCK\\", "", dir / "mstock/"},
      {"C:", "", dir.path()},
  };
  for (const Case& c : cases) EXPECT_EQ(paths.Resolve(c.dos, c.written), c.real) << c.dos;
  EXPECT_EQ(paths.Test("C:\\MSTOCK\\DATA\\MASTER"), kPathFile);
  EXPECT_EQ(paths.Test("C:\\MSTOCK\\DATA"), kPathOther);
  EXPECT_EQ(paths.Test("C:\\MSTOCK\\NOTHING"), kPathMissing);
  EXPECT_EQ(paths.Test(""), kPathMissing);
  EXPECT_EQ(paths.Resolve("/TMP"), "/tmp");
  // A backslash root is the current drive, C:.
  EXPECT_EQ(paths.Resolve("\\MSTOCK\\DATA\\MASTER"), dir / "mstock/data/master");
  EXPECT_EQ(paths.Resolve("D:\\X"), "/X");
}

TEST(DosPaths, RelativePathsStayRelative) {
  DosPaths paths;
  EXPECT_EQ(paths.Resolve("NO\\SUCH\\FILE.TXT", "no\\such\\file.txt"), "no/such/file.txt");
  EXPECT_EQ(paths.Resolve("NOFILE"), "NOFILE");
}

}  // namespace
}  // namespace qrfx
