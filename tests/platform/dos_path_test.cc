/*
 * Checks how DOS-style paths become real ones where file names differ by case. The tests that use
 * drive C: map it to a temporary folder holding a small tree, then compare resolved paths with the
 * names on disk. Components that exist take their spelling from the disk, while the rest of the
 * path keeps the spelling it was given. The directory listing and the single-entry search must
 * make the same choice between case variants.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/directory_listing.h"
#include "test_support.h"

namespace qrfx {
namespace {

TEST(DosPaths, ResolvesWithoutRegardToCase) {
  test::TempDir dir;
  test::WriteFile(dir / "mstock/data/master", "m");
  test::WriteFile(dir / "mstock/data/F1.DAT", "d");
  test::WriteFile(dir / "Quotes/Prodigy.csv", "p");
  // ABC and abc must exist side by side, so the temporary folder has to be on a case-sensitive
  // file system.
  test::WriteFile(dir / "exact/ABC", "upper");
  test::WriteFile(dir / "exact/abc", "lower");
  DosPaths paths;
  paths.MapDrive('c', dir.path());
  struct Case {
    // An empty written means no typed spelling is known, so a missing name falls back to the one
    // in dos, as OUT.CSV does below.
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
  // D: is not mapped, so its letter is dropped and the path starts at the root, where no entry
  // called X or x may exist.
  EXPECT_EQ(paths.Resolve("D:\\X"), "/X");
}

TEST(DosPaths, CaseVariantsTakeTheExactSpellingElseTheFirstInByteOrder) {
  // "DATA" < "Data" < "dATA" < "data" in byte order.
  test::TempDir dir;
  for (const char* name : {"two/Data/x", "two/data/x", "three/data/x", "three/DATA/x", "three/dATA/x"})
    test::WriteFile(dir / name, name);
  DosPaths paths;
  paths.MapDrive('c', dir.path());
  struct Case {
    std::string dos, written, real;
  } cases[] = {
      {"C:\\TWO\\DATA\\X", "", dir / "two/Data/x"},
      {"C:\\TWO\\DATA\\X", "c:\\two\\data\\x", dir / "two/data/x"},
      {"C:\\TWO\\DATA\\X", "c:\\two\\DaTa\\x", dir / "two/Data/x"},
      {"C:\\THREE\\DATA\\X", "", dir / "three/DATA/x"},
      {"C:\\THREE\\DATA\\X", "c:\\three\\dATA\\x", dir / "three/dATA/x"},
      {"C:\\THREE\\DATA\\X", "c:\\three\\Data\\x", dir / "three/DATA/x"},
  };
  // The typed DaTa equals neither Data nor data, so byte order decides: D (0x44) sorts before d
  // (0x64), which gives Data.
  for (const Case& c : cases) EXPECT_EQ(paths.Resolve(c.dos, c.written), c.real) << c.dos << " " << c.written;

  // The listing and the one-off search follow the same rule.
  DirectoryListing listing;
  ASSERT_TRUE(listing.Read(dir / "three"));
  EXPECT_EQ(listing.names(), (std::vector<std::string>{"DATA", "dATA", "data"}));
  for (const char* name : {"DATA", "Data", "daTa"}) {
    ASSERT_NE(listing.Find(name), nullptr) << name;
    EXPECT_EQ(*listing.Find(name), "DATA") << name;
    EXPECT_EQ(FindEntry(dir / "three", name), "DATA") << name;
  }
  EXPECT_EQ(*listing.Find("data"), "data");
  EXPECT_EQ(FindEntry(dir / "three", "data"), "data");
  EXPECT_EQ(FindEntry(dir / "two", "DATA"), "Data");
  // A name one letter longer or shorter is no match; the listing answers with null, the single
  // search with an empty string.
  EXPECT_EQ(listing.Find("DATAX"), nullptr);
  EXPECT_EQ(FindEntry(dir / "three", "DAT"), "");
}

TEST(DosPaths, FilesMadeAfterADirectoryWasListedAreFound) {
  test::TempDir dir;
  test::WriteFile(dir / "quotes/a.csv", "a");
  DosPaths paths;
  paths.MapDrive('c', dir.path());
  EXPECT_EQ(paths.Resolve("C:\\QUOTES\\A.CSV"), dir / "quotes/a.csv");
  // The same DosPaths has already resolved a name in this folder, so an answer taken from a
  // remembered listing alone would miss the new file.
  test::WriteFile(dir / "quotes/b.csv", "b");
  EXPECT_EQ(paths.Resolve("C:\\QUOTES\\B.CSV"), dir / "quotes/b.csv");
  // An entry removed since: a new file takes the spelling written.
  std::filesystem::remove(dir / "quotes/a.csv");
  EXPECT_EQ(paths.Resolve("C:\\QUOTES\\A.CSV", "c:\\quotes\\A.csv"), dir / "quotes/A.csv");
}

TEST(DosPaths, RelativePathsStayRelative) {
  DosPaths paths;
  // No drive is mapped and the working directory must not contain these names; only the separators
  // change.
  EXPECT_EQ(paths.Resolve("NO\\SUCH\\FILE.TXT", "no\\such\\file.txt"), "no/such/file.txt");
  EXPECT_EQ(paths.Resolve("NOFILE"), "NOFILE");
}

}  // namespace
}  // namespace qrfx
