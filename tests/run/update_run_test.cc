// Update runs: a target converted up to a date and then updated with all
// the input holds the same prices as a target converted whole, on one
// thread or many; a second update adds nothing and leaves the target as it
// was; each target kind keeps what it held.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "test_support.h"

namespace qrfx {
namespace {

using test::ReadFile;
using test::SortedLines;
using test::TestConversion;
using test::WriteFile;
namespace fs = std::filesystem;

// The status of a run that succeeded. Tests assert it before they look at the target, so a failed
// run stops the test there instead of showing up as a difference in prices.
constexpr char kDone[] = "0 No errors.\r\n";

// Every stored price, one line each, in key order; empty when it cannot be read.
std::string StoredPrices(const std::string& path) {
  std::string all;
  sqlite3* db = nullptr;
  sqlite3_stmt* query = nullptr;
  // The ifnull calls are needed because joining text with a NULL gives NULL in SQL: without them a
  // price with no open or volume would turn its whole row into NULL, and the text pointer read
  // below would be null.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db,
                         "SELECT symbol || '|' || date || '|' || time || '|' || ifnull(open, '') || '|' || "
                         "close || '|' || ifnull(volume, '') FROM prices ORDER BY symbol, date, time",
                         -1, &query, nullptr) == SQLITE_OK) {
    while (sqlite3_step(query) == SQLITE_ROW)
      all += reinterpret_cast<const char*>(sqlite3_column_text(query, 0)) + std::string("\n");
  }
  // The statement goes before the connection, since sqlite3_close refuses to close while a
  // statement is still open. Both calls accept null, so this path also serves a failed open or
  // prepare.
  sqlite3_finalize(query);
  sqlite3_close(db);
  return all;
}

// A folder's files and what each holds.
std::vector<std::pair<std::string, std::string>> FolderFiles(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files.emplace_back(entry.path().filename().string(), ReadFile(entry.path().string()));
  // A directory iterator gives its entries in no set order, so two listings can be compared only
  // after sorting by name.
  std::sort(files.begin(), files.end());
  return files;
}

// Each test makes one target in full and one up to kCut, updates the second up to kAll and
// compares the two. The update is then run again to see that it changes nothing.
class UpdateRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string root = test::RealDataDir();
    if (!fs::exists(root)) QRFX_SKIP_OR_FAIL("no real data at " + root);
    source_ = root + "/okomarov_metastockread/sampleData";
  }
  // Converts the directory up to end_date into output (with the run's extra lines).
  test::RunOutcome Convert(const std::string& output, const std::string& end_date,
                           const std::string& more = "", const std::string& source = "",
                           const std::string& style = "CSV") {
    // An empty source stands for the sample directory; a test passes another one to read back a
    // directory it has written itself. The extra lines go last, after the settings that each run
    // has.
    return test::RunParameterText(t_, "Service=METASTOCK\nServiceDir=" + (source.empty() ? source_ : source) +
                                          "\nBegDate=01/01/1900\nEndDate=" + end_date +
                                          "\nOutputStyle=" + style + "\nOutputData=" + output + "\n" + more);
  }
  static constexpr char kCut[] = "06/30/2010";  // about two thousand prices come after it
  static constexpr char kAll[] = "12/31/2099";

  // Shared by all conversions of one test, so its report describes the latest run only. Googletest
  // builds a new fixture for each test, so no target carries over to the next.
  TestConversion t_;
  std::string source_;
};

// The whole file is the yardstick for both thread counts. Each pass builds the cut file afresh,
// updates it, then repeats the same update to show that it leaves the file alone.
TEST_F(UpdateRun, OneFileCutAtADateAndUpdatedHoldsWhatTheWholeConversionWrites) {
  const std::string whole = t_.Path("WHOLE.CSV");
  ASSERT_EQ(Convert(whole, kAll).status, kDone);
  const std::string complete = ReadFile(whole);
  std::string updated[2];
  for (int jobs : {1, 8}) {
    SCOPED_TRACE("Jobs=" + std::to_string(jobs));
    const std::string out = t_.Path("PART.CSV");
    // The second pass must start without the file the first one completed, or it would not begin
    // from a fresh target.
    fs::remove(out);
    ASSERT_EQ(Convert(out, kCut).status, kDone);
    const std::string cut = ReadFile(out);
    // Makes sure the cut leaves at least 50000 bytes to add; with a smaller gap the update would
    // have little to prove.
    ASSERT_LT(cut.size() + 50000, complete.size());
    test::RunOutcome update = Convert(out, kAll, "Update=YES\nJobs=" + std::to_string(jobs) + "\n");
    ASSERT_EQ(update.status, kDone);
    const std::string now = ReadFile(out);
    EXPECT_EQ(now.substr(0, cut.size()), cut) << "what the file held is kept as it was";
    // Compared as sorted lines because an update appends: new prices of the first security come
    // after the old prices of the last one, whereas the whole conversion keeps each security
    // together.
    EXPECT_EQ(SortedLines(now), SortedLines(complete));
    updated[jobs == 1 ? 0 : 1] = now;

    // Again: nothing is new, and the file is not even rewritten.
    const auto written = fs::last_write_time(out);
    test::RunOutcome again = Convert(out, kAll, "Update=YES\nJobs=" + std::to_string(jobs) + "\n");
    EXPECT_EQ(again.status, kDone);
    EXPECT_EQ(ReadFile(out), now);
    EXPECT_EQ(fs::last_write_time(out), written);
    // These are the notes of the repeated update, the last run made with t_. One of them has to
    // tell the user that the input held nothing newer.
    const auto& notes = t_.conv.report.notes;
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
      return note.find("newer than") != std::string::npos;
    }));
  }
  EXPECT_EQ(updated[0], updated[1]) << "one thread and many append the same lines";
}

// Here the files must match byte for byte and by name, without sorting their lines: each file
// holds one security, so appending its later prices gives the order the whole conversion writes.
TEST_F(UpdateRun, FilesPerSecurityCutAndUpdatedAreTheFilesOfTheWholeConversion) {
  fs::create_directory(t_.Path("WHOLE"));
  fs::create_directory(t_.Path("PART"));
  ASSERT_EQ(Convert(t_.Path("WHOLE") + "/", kAll).status, kDone);
  ASSERT_EQ(Convert(t_.Path("PART") + "/", kCut).status, kDone);
  const auto cut = FolderFiles(t_.Path("PART"));
  const auto complete = FolderFiles(t_.Path("WHOLE"));
  ASSERT_NE(cut, complete);
  std::vector<fs::file_time_type> written;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first update" : "second update");
    ASSERT_EQ(Convert(t_.Path("PART") + "/", kAll, "Update=YES\n").status, kDone);
    EXPECT_TRUE(FolderFiles(t_.Path("PART")) == complete);
    std::vector<fs::file_time_type> times;
    for (const auto& entry : fs::directory_iterator(t_.Path("PART")))
      times.push_back(entry.last_write_time());
    std::sort(times.begin(), times.end());
    // The first update has no earlier times to compare with, so it only records them. The second
    // must leave the same set of times, which proves more than equal contents: a file rewritten
    // with the same bytes would fail here.
    if (run == 1) {
      EXPECT_TRUE(times == written) << "a file the update adds nothing to is not rewritten";
    }
    written = times;
  }
}

// Prices are compared through a query in key order, not as file bytes, since two SQLite files with
// the same rows can differ in their page layout.
TEST_F(UpdateRun, DatabaseCutAndUpdatedStoresThePricesOfTheWholeConversion) {
  ASSERT_EQ(Convert(t_.Path("WHOLE.DB"), kAll).status, kDone);
  ASSERT_EQ(Convert(t_.Path("PART.DB"), kCut).status, kDone);
  const std::string complete = StoredPrices(t_.Path("WHOLE.DB"));
  // StoredPrices returns an empty string on failure, so two unreadable databases would compare
  // equal. The size check rules that out.
  ASSERT_GT(complete.size(), 100000u);
  ASSERT_NE(StoredPrices(t_.Path("PART.DB")), complete);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first update" : "second update");
    ASSERT_EQ(Convert(t_.Path("PART.DB"), kAll, "Update=YES\n").status, kDone);
    EXPECT_EQ(StoredPrices(t_.Path("PART.DB")), complete);
  }
}

// A MetaStock target is binary, so it is checked by converting it again: the written directory
// becomes the source of a CSV run with all columns, and those lines are compared.
TEST_F(UpdateRun, MetaStockDirectoryCutAndUpdatedReadsBackAsTheWholeConversion) {
  const std::string all_columns = "OutputFmt=Symbol,Date,Time,Open,High,Low,Close,Volume,OpenInt\n";
  ASSERT_EQ(Convert(t_.Path("WHOLE"), kAll, "", "", "METASTOCK").status, kDone);
  ASSERT_EQ(Convert(t_.Path("PART"), kCut, "", "", "METASTOCK").status, kDone);
  ASSERT_EQ(Convert(t_.Path("WHOLE.CSV"), kAll, all_columns, t_.Path("WHOLE")).status, kDone);
  const std::string complete = ReadFile(t_.Path("WHOLE.CSV"));
  const auto cut = FolderFiles(t_.Path("PART"));
  std::vector<std::pair<std::string, std::string>> updated;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first update" : "second update");
    ASSERT_EQ(Convert(t_.Path("PART"), kAll, "Update=YES\n", "", "METASTOCK").status, kDone);
    ASSERT_EQ(Convert(t_.Path("PART.CSV"), kAll, all_columns, t_.Path("PART")).status, kDone);
    // The securities new to the directory come after the others.
    EXPECT_EQ(SortedLines(ReadFile(t_.Path("PART.CSV"))), SortedLines(complete));
    // The second update is held to a stricter test than the first: the directory's own files must
    // be unchanged byte for byte, not just read back to the same prices.
    if (run == 1) {
      EXPECT_TRUE(FolderFiles(t_.Path("PART")) == updated) << "the second update adds nothing";
    }
    updated = FolderFiles(t_.Path("PART"));
  }
  // Shows that the update really changed the directory; otherwise the comparisons in the loop
  // could pass with nothing to add.
  ASSERT_NE(updated, cut);
  ASSERT_GT(updated.size(), cut.size()) << "securities whose prices all come after the cut are added";
}

// A stored price the input has too, with other values, stays as it was: an
// update only adds.
TEST_F(UpdateRun, PricesTheTargetHoldsAreNotReplaced) {
  const std::string out = t_.Path("PART.CSV");
  ASSERT_EQ(Convert(out, kCut).status, kDone);
  std::string cut = ReadFile(out);
  const std::size_t second_line = cut.find('\n') + 1;
  // The nested finds step to the fourth comma of the second line, so the inserted digit leads its
  // fifth field: 12.5 there would become 912.5.
  const std::size_t close =
      cut.find(',', cut.find(',', cut.find(',', cut.find(',', second_line) + 1) + 1) + 1);
  cut.insert(close + 1, "9");  // a close the source does not hold
  WriteFile(out, cut);
  ASSERT_EQ(Convert(out, kAll, "Update=YES\n").status, kDone);
  // The prefix compared includes the altered digit, so the test fails if the update restores the
  // source's value or rewrites any earlier line.
  EXPECT_EQ(ReadFile(out).substr(0, cut.size()), cut);
}

}  // namespace
}  // namespace qrfx
