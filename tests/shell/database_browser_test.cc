/*
 * Drives the database browser through a scripted console: each test sets the marks, text answers
 * or file choice beforehand, then checks the list shown, the messages and the files written.
 * Converting marked issues writes a ticker list and a parameter file and then runs the conversion,
 * and its output is compared with that of the command line program given the same settings. The
 * last test checks how the program refuses the --browse option.
 */
#include "shell/database_browser.h"

#include <gtest/gtest.h>

#include "shell/start_shell.h"
#include "test_support.h"
#include "testing/metastock_writer.h"

namespace qrfx {
namespace {

using test::ReadFile;
using test::TestConversion;

// Three issues of the example database in a test folder.
void WriteDatabase(const TestConversion& t) {
  std::vector<SampleIssue> issues = ExampleDatabase();
  // Three issues give rows 0 to 2, which the marks in the tests refer to by index.
  issues.resize(3);
  WriteMetaStockDirectory(t.dir.path(), issues);
}

TEST(ConvertMarked, WritesTheTickerListAndParameterFileAndConvertsAsTheCommandLineDoes) {
  TestConversion t;
  WriteDatabase(t);
  t.console.SetBrowseOutcome({{0, 2}, true});
  // The answers are used in the order of the questions: output style, output file, parameter file.
  // The ticker list has no question of its own; its name comes from kept.par.
  t.console.SetTextAnswers({"csv", t.Path("out.csv"), t.Path("kept.par")});
  ASSERT_TRUE(BrowseDatabase(t.conv, t.dir.path()).ok());

  ASSERT_EQ(t.console.browse_count(), 1);
  ASSERT_EQ(t.console.browsed_rows().size(), 3u);
  EXPECT_EQ(ReadFile(t.Path("kept.tkr")), "IBM\r\nDELL\r\n");
  EXPECT_EQ(ReadFile(t.Path("kept.par")),
            "Service=METASTOCK\r\nServiceDir=" + t.dir.path() + "\r\nTickData=" + t.Path("kept.tkr") +
                "\r\nOutputData=" + t.Path("out.csv") +
                "\r\nBegDate=19960102\r\nEndDate=19960328\r\nOutputStyle=csv\r\n");
  // The run's report is in the main window.
  EXPECT_NE(t.console.text().find("OUT.CSV"), std::string::npos) << t.console.text();

  // The same conversion from the command line, with paths relative to the test folder. It reads
  // the kept.tkr written above, so it has to come after BrowseDatabase.
  test::ProcessResult r =
      test::RunQrfx({"--set", "Service=METASTOCK", "--set", "ServiceDir=.", "--set", "TickData=kept.tkr",
                     "--set", "OutputData=cli.csv", "--set", "OutputStyle=CSV", "--set", "BegDate=19960102",
                     "--set", "EndDate=19960328"},
                    t.dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string converted = ReadFile(t.Path("out.csv"));
  EXPECT_NE(converted.find("IBM"), std::string::npos);
  EXPECT_NE(converted.find("DELL"), std::string::npos);
  EXPECT_EQ(converted.find("CCBF"), std::string::npos);
  EXPECT_NE(converted.find("IBM,1996-01-02"), std::string::npos);  // the whole history
  EXPECT_NE(converted.find("DELL,1996-03-28"), std::string::npos);
  EXPECT_EQ(converted, ReadFile(t.Path("cli.csv")));

  // The kept parameter file runs on its own from another folder.
  test::TempDir elsewhere;
  // Started in another folder, the run finds its files only because kept.par holds full paths.
  r = test::RunQrfx({t.Path("kept.par"), elsewhere / "status.txt"}, elsewhere.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(t.Path("out.csv")), converted);
}

TEST(ConvertMarked, ACancelledQuestionGoesBackToTheListWithTheMarksKept) {
  TestConversion t;
  WriteDatabase(t);
  t.console.SetBrowseOutcome({{1}, true});
  t.console.SetTextAnswers({"NOSUCHSTYLE", ""});  // a style refused, then one accepted, then a cancel
  EXPECT_TRUE(BrowseDatabase(t.conv, t.dir.path()).ok());
  // The second showing is the return to the list after the cancel, and browsed_marks tells that
  // row 1 was still marked then.
  EXPECT_EQ(t.console.browse_count(), 2);
  EXPECT_EQ(t.console.browsed_marks(), (std::vector<int>{1}));
  bool refused = false;
  for (const auto& [caption, text] : t.console.messages())
    if (text.find("\"NOSUCHSTYLE\" is not a style") != std::string::npos) refused = true;
  EXPECT_TRUE(refused);
  EXPECT_FALSE(test::FileExists(t.Path("marked.par")));
  EXPECT_FALSE(test::FileExists(t.Path("marked.tkr")));
}

// A .par extension in either case is replaced. A dot in a folder name or at the start of the file
// name does not begin an extension, so dir.d/noext and .hidden get .tkr added at the end.
TEST(ConvertMarked, TheTickerListIsNamedAfterTheParameterFile) {
  struct Case {
    const char* parameter_file;
    const char* ticker_file;
  };
  const Case cases[] = {
      {"marked.par", "marked.tkr"}, {"/data/runs/weekly.PAR", "/data/runs/weekly.tkr"},
      {"noext", "noext.tkr"},       {"dir.d/noext", "dir.d/noext.tkr"},
      {".hidden", ".hidden.tkr"},
  };
  for (const Case& c : cases) EXPECT_EQ(TickerFileBeside(c.parameter_file), c.ticker_file);
}

// The call still returns ok: the message is the whole outcome, and the list is never opened.
TEST(BrowseDatabase, AFolderThatHoldsNoDatabaseIsSaidInABox) {
  TestConversion t;
  EXPECT_TRUE(BrowseDatabase(t.conv, t.dir.path()).ok());
  EXPECT_EQ(t.console.browse_count(), 0);
  ASSERT_FALSE(t.console.messages().empty());
  EXPECT_NE(t.console.messages().back().second.find("holds no MetaStock or TeleChart database"),
            std::string::npos);
}

TEST(BrowseDatabase, TheFileMenuChoosesTheFolderOfAnIndexFile) {
  TestConversion t;
  WriteDatabase(t);
  // The user picks a file, not a folder; the browser then opens the folder that holds MASTER.
  t.console.SetDialogAnswer(t.Path("MASTER"));
  StartShell(t.conv, {"nosuch.par"});
  ASSERT_TRUE(t.console.Choose(kBrowseDatabaseId));
  EXPECT_EQ(t.console.browse_count(), 1);
  EXPECT_EQ(t.console.browsed_rows().size(), 3u);
  EXPECT_EQ(t.console.last_dialog_filters().front().pattern, "MASTER;EMASTER;XMASTER;BASENAME;TELEFILE");
}

}  // namespace
}  // namespace qrfx

namespace qrfx {
namespace {

TEST(BrowseOption, NeedsTheWindowAndNoParameterFile) {
  test::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Wrong usage ends with exit code 2. The expected texts are searched for as parts of the error
  // output, so the last case only requires that the option is named.
  const Case cases[] = {
      {{"--browse", "."}, "qrfx: '--browse' needs the window"},
      {{"--browse", ".", "run.par"}, "'--browse' takes no parameter file"},
      {{"--browse"}, "--browse"},
  };
  for (const Case& c : cases) {
    test::ProcessResult r = test::RunQrfx(c.args, dir.path());
    EXPECT_EQ(r.exit_code, 2) << c.error;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace qrfx
