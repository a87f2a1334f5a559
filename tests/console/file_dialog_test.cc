/*
 * Tests the model of the file dialog against a real folder tree, and the pattern matching it lists
 * files by. The fixture makes the tree and steps into it, so the relative paths in the tests start
 * there. A test then types text, opens entries or selects filters, and checks the returned outcome
 * together with the folder, pattern, entries or chosen path it leaves behind.
 */
#include "console/file_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace qrfx {
namespace {

using test::TempDir;
using test::WriteFile;
using Outcome = FileDialogModel::Outcome;

// A star may match nothing, so ".par" fits "*.par", while a question mark takes exactly one
// character. "*.*" accepts README though it has no dot, and a semicolon separates alternatives of
// which one must fit.
TEST(MatchesFilter, PatternsWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"run.par", "*.par", true},
      {"DAILY.PAR", "*.par", true},
      {"Daily.Par", "*.par", true},
      {"run.parx", "*.par", false},
      {"run.pa", "*.par", false},
      {"par", "*.par", false},
      {".par", "*.par", true},
      {"README", "*.*", true},
      {"a.b.c", "*.*", true},
      {"x1.par", "x?.par", true},
      {"x12.par", "x?.par", false},
      {"notes.txt", "*.par;*.txt", true},
      {"notes.doc", "*.par;*.txt", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesFilter(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

// Runs a test body with the current folder set to a fresh temporary folder.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    // The current folder belongs to the whole process, so it is saved before the change for
    // TearDown to restore.
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    old_cwd_ = buf;
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    WriteFile(dir_ / "daily.par", "Service=Prodigy\n");
    WriteFile(dir_ / "WEEKLY.PAR", "Service=Prodigy\n");
    WriteFile(dir_ / "notes.txt", "x\n");
    ::mkdir((dir_ / "sub").c_str(), 0755);
    ::mkdir((dir_ / "Alpha").c_str(), 0755);
    WriteFile(dir_ / "sub/inner.Par", "Service=Prodigy\n");
  }
  // Runs before the fixture's members are destroyed, so the process has left the temporary folder
  // by the time dir_ goes.
  void TearDown() override { ASSERT_EQ(::chdir(old_cwd_.c_str()), 0); }

  // Brackets mark folders, so one comparison checks names, kinds and order.
  static std::vector<std::string> Names(const FileDialogModel& m) {
    std::vector<std::string> names;
    for (const auto& e : m.entries()) names.push_back(e.is_directory ? "[" + e.name + "]" : e.name);
    return names;
  }
  // Tests select these by position: 0 is in force at the start, 1 shows every file.
  static std::vector<FileFilter> Filters() { return {{"Parameter Files", "*.par"}, {"All Filess", "*.*"}}; }

  TempDir dir_;
  std::string old_cwd_;
};

TEST_F(FileDialogTest, ListsFoldersThenMatchingFiles) {
  FileDialogModel m(Filters());
  EXPECT_EQ(m.filter_index(), 0);
  EXPECT_EQ(m.folder(), "");
  // Folders are listed whatever the pattern. The order ignores case: by byte values WEEKLY.PAR
  // would come before daily.par.
  EXPECT_EQ(Names(m), (std::vector<std::string>{"[..]", "[Alpha]", "[sub]", "daily.par", "WEEKLY.PAR"}));
  m.SelectFilter(1);
  EXPECT_EQ(Names(m),
            (std::vector<std::string>{"[..]", "[Alpha]", "[sub]", "daily.par", "notes.txt", "WEEKLY.PAR"}));
}

TEST_F(FileDialogTest, ChoosesOnlyExistingFilesAsTheyAreNamed) {
  FileDialogModel m(Filters());
  EXPECT_EQ(m.Type("daily.par"), Outcome::kChosen);
  EXPECT_EQ(m.chosen(), "daily.par");
  // Blanks around the typed name are dropped.
  EXPECT_EQ(m.Type("  WEEKLY.PAR "), Outcome::kChosen);
  EXPECT_EQ(m.chosen(), "WEEKLY.PAR");
  // A name equal but for case names the file, as on the command line; the
  // path handed back is the file's own.
  EXPECT_EQ(m.Type("weekly.par"), Outcome::kChosen);
  EXPECT_EQ(m.chosen(), "WEEKLY.PAR");
  // Case is ignored in the folder part as well, and both parts come back as they are on disk.
  EXPECT_EQ(m.Type("SUB/INNER.PAR"), Outcome::kChosen);
  EXPECT_EQ(m.chosen(), "sub/inner.Par");
  // The folder Alpha is found, so only the file counts as missing.
  EXPECT_EQ(m.Type("alpha/daily.par"), Outcome::kNotFound);
  EXPECT_EQ(m.Type("daily"), Outcome::kNotFound);  // no extension is added
  // A folder part that names no folder is told apart from a missing file.
  EXPECT_EQ(m.Type("nosuch/daily.par"), Outcome::kFolderMissing);
  EXPECT_EQ(m.missing_folder(), "nosuch/");
  EXPECT_EQ(m.Type("sub/nosuch/*.par"), Outcome::kFolderMissing);
  EXPECT_EQ(m.missing_folder(), "sub/nosuch/");
  EXPECT_EQ(m.Type("daily.par/x.par"), Outcome::kFolderMissing) << "a file is no folder";
  EXPECT_EQ(m.Type(""), Outcome::kNotFound);
  // The filter in force is "*.par", yet notes.txt is chosen: a filter limits the listing, not
  // typed names.
  EXPECT_EQ(m.Type(dir_ / "notes.txt"), Outcome::kChosen);
  EXPECT_EQ(m.chosen(), dir_ / "notes.txt");
}

TEST_F(FileDialogTest, MovesBetweenFolders) {
  FileDialogModel m(Filters());
  EXPECT_EQ(m.Open({"sub", true}), Outcome::kMoved);
  EXPECT_EQ(m.folder(), "sub/");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"[..]", "inner.Par"}));
  // Entry 0 is "..", so entry 1 is the file.
  EXPECT_EQ(m.Open(m.entries()[1]), Outcome::kChosen);
  EXPECT_EQ(m.chosen(), "sub/inner.Par");
  EXPECT_EQ(m.Open({"..", true}), Outcome::kMoved);
  // Going up from "sub/" removes that part, giving "" and not "sub/../". Only above the starting
  // folder does the path grow a "../".
  EXPECT_EQ(m.folder(), "");
  EXPECT_EQ(m.Open({"..", true}), Outcome::kMoved);
  EXPECT_EQ(m.folder(), "../");
  EXPECT_EQ(m.Type("sub"), Outcome::kNotFound);  // not there from the parent
  EXPECT_EQ(m.Type(dir_.path()), Outcome::kMoved);
  EXPECT_EQ(m.folder(), dir_.path() + "/");
  EXPECT_EQ(m.Type("sub"), Outcome::kMoved);
  EXPECT_EQ(m.folder(), dir_.path() + "/sub/");
}

TEST_F(FileDialogTest, TypedWildcardBecomesThePattern) {
  FileDialogModel m(Filters());
  EXPECT_EQ(m.Type("*.txt"), Outcome::kFiltered);
  EXPECT_EQ(m.pattern(), "*.txt");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"[..]", "[Alpha]", "[sub]", "notes.txt"}));
  // A folder part before the wildcard also moves the dialog there.
  EXPECT_EQ(m.Type("SUB/*.PAR"), Outcome::kFiltered);
  EXPECT_EQ(m.folder(), "sub/");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"[..]", "inner.Par"}));
  // Selecting a filter replaces the typed pattern.
  m.SelectFilter(0);
  EXPECT_EQ(m.pattern(), "*.par");
}

TEST_F(FileDialogTest, RefusesPathsLongerThanAParameterFileName) {
  std::string folder(200, 'd');
  ::mkdir(folder.c_str(), 0755);
  // The path has 200 + 1 + 60 + 4 = 265 characters, but each part stays below the usual 255 limit
  // for one name, so the file can be created and length alone is the ground for refusal.
  std::string name = folder + "/" + std::string(60, 'n') + ".par";
  WriteFile(dir_ / name, "x\n");
  FileDialogModel m(Filters());
  EXPECT_EQ(m.Type(name), Outcome::kTooLong);
}

}  // namespace
}  // namespace qrfx
