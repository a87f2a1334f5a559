// Updates of a MetaStock directory (Update=YES into OutputStyle=METASTOCK):
// each security it lists keeps its prices and layout and gets only newer
// ones appended, new securities take the next free file numbers (MASTER up
// to 255, then XMASTER), an update with nothing new leaves the directory
// untouched, and one that fails leaves it as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "core/price_record.h"
#include "databases/metastock_files.h"
#include "databases/metastock_layout.h"
#include "databases/metastock_writer.h"
#include "test_support.h"
#include "testing/metastock_writer.h"

namespace qrfx {
namespace {

namespace fs = std::filesystem;
namespace ms = metastock;
using test::ReadFile;
using test::SortedLines;
using test::TempDir;
using test::TestConversion;
using test::WriteFile;

constexpr char kDone[] = "0 No errors.\r\n";
constexpr char kAllColumns[] = "OutputFmt=Symbol,Date,Time,Open,High,Low,Close,Volume,OpenInt\n";

// The files of a folder by name.
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder))
    files[e.path().filename().string()] = ReadFile(e.path());
  return files;
}

struct Outcome {
  std::string status;
  std::vector<std::string> notes;
};

// Converts the MetaStock directory source into output in the style, with the run's extra lines.
Outcome Convert(const std::string& source, const std::string& output, const std::string& style,
                const std::string& more = "") {
  TestConversion t({2026, 1, 1});
  test::RunOutcome r =
      test::RunParameterText(t, "Service=METASTOCK\nServiceDir=" + source +
                                    "\nBegDate=01/01/1900\nEndDate=12/31/2099\nOutputData=" + output +
                                    "\nOutputStyle=" + style + "\n" + more);
  return {r.status, t.console.notes()};
}

// A directory's prices as CSV lines, every value.
std::string Lines(const TempDir& dir, const std::string& folder) {
  EXPECT_EQ(Convert(dir / folder, dir / "back.csv", "CSV", kAllColumns).status, kDone) << folder;
  return ReadFile(dir / "back.csv");
}

// issue's first count prices.
SampleIssue FirstPrices(SampleIssue issue, std::size_t count) {
  issue.prices.resize(std::min(count, issue.prices.size()));
  return issue;
}

bool HasNote(const std::vector<std::string>& notes, const std::string& part) {
  return std::any_of(notes.begin(), notes.end(),
                     [&](const std::string& n) { return n.find(part) != std::string::npos; });
}

// A source directory of many securities, a target holding the first prices
// of some of them (as its own earlier run wrote it), then updated from the
// whole source: it reads back to the source's prices, and what it held is
// kept byte for byte.
TEST(MetaStockUpdate, DirectoryUpdatedFromTheWholeSourceReadsBackAsTheSource) {
  struct Case {
    const char* what;
    int issues;  // in the source
    int held;    // of them in the target
  } cases[] = {
      {"new prices only", 40, 40},
      {"new securities in MASTER", 40, 25},
      {"new securities beyond 255 go to XMASTER", 300, 250},
      {"XMASTER's securities get new prices too", 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SampleIssue> source, held;
    for (int i = 1; i <= c.issues; ++i) {
      SampleIssue issue{"S" + std::to_string(i),
                        "SECURITY " + std::to_string(i),
                        i,
                        5 + i % 3,
                        'D',
                        DailySeries(1250102, 12 + i % 5, static_cast<float>(i))};
      issue.extended = i > 255;
      source.push_back(issue);
      if (i <= c.held) held.push_back(FirstPrices(issue, static_cast<std::size_t>(3 + i % 7)));
    }
    TempDir dir;
    fs::create_directory(dir / "src");
    fs::create_directory(dir / "heldsrc");
    WriteMetaStockDirectory(dir / "src", source);
    WriteMetaStockDirectory(dir / "heldsrc", held);
    ASSERT_EQ(Convert(dir / "heldsrc", dir / "out", "METASTOCK").status, kDone);
    const auto before = Files(dir / "out");
    const Outcome update = Convert(dir / "src", dir / "out", "METASTOCK", "Update=YES\n");
    ASSERT_EQ(update.status, kDone);
    EXPECT_EQ(Lines(dir, "out"), Lines(dir, "src"));
    // Every file it held keeps its bytes after the header's count.
    const auto after = Files(dir / "out");
    for (const auto& [name, bytes] : before) {
      SCOPED_TRACE(name);
      ASSERT_EQ(after.count(name), 1u);
      ASSERT_GE(after.at(name).size(), bytes.size());
      if (name[0] == 'F') {
        EXPECT_EQ(after.at(name).substr(4, bytes.size() - 4), bytes.substr(4));
      }
    }
    EXPECT_EQ(after.count("F256.MWD"), c.issues > 255 ? 1u : 0u);
    EXPECT_EQ(after.count("F256.DAT"), 0u);

    // Again: nothing is new, and no file is written again.
    const auto written = fs::last_write_time(dir / "out/MASTER");
    const Outcome again = Convert(dir / "src", dir / "out", "METASTOCK", "Update=YES\n");
    EXPECT_EQ(again.status, kDone);
    EXPECT_EQ(Files(dir / "out"), after);
    EXPECT_EQ(fs::last_write_time(dir / "out/MASTER"), written);
    EXPECT_TRUE(HasNote(again.notes, "newer than \"" + dir / "out" + "\" holds")) << again.notes.size();
  }
}

// No directory there: the update writes it as a run without Update does.
TEST(MetaStockUpdate, WithoutADirectoryTheUpdateWritesIt) {
  TempDir dir;
  fs::create_directory(dir / "src");
  WriteMetaStockDirectory(dir / "src", ExampleDatabase());
  ASSERT_EQ(Convert(dir / "src", dir / "plain", "METASTOCK").status, kDone);
  ASSERT_EQ(Convert(dir / "src", dir / "updated", "METASTOCK", "Update=YES\n").status, kDone);
  EXPECT_EQ(Files(dir / "updated"), Files(dir / "plain"));
}

// A writer used directly, as the run does, on records built here.
class WriterUpdate : public ::testing::Test {
 protected:
  static PriceRecord Price(const char* symbol, const char* date, double close, std::int32_t time = -1) {
    PriceRecord r;
    r.Symbol = symbol;
    r.Date = date;
    r.Close = close;
    r.High = close + 1;
    r.Low = close - 1;
    r.Volume = 10;
    r.Time = time;
    r.Held = kHeldQuote;
    return r;
  }
  // Writes the prices into a new directory "out".
  void Write(const std::vector<PriceRecord>& prices, bool update) {
    MetaStockWriter writer('D');
    ASSERT_TRUE(writer.Open(dir_ / "out", update)) << writer.error();
    for (const PriceRecord& r : prices) ASSERT_TRUE(writer.Write(r)) << writer.error();
    ASSERT_TRUE(writer.Commit()) << writer.error();
    notes_ = writer.notes();
  }
  std::string Lines() {
    EXPECT_EQ(Convert(dir_ / "out", dir_ / "back.csv", "CSV").status, kDone);
    return ReadFile(dir_ / "back.csv");
  }

  TempDir dir_;
  std::vector<std::string> notes_;
};

// A price at or before the newest its security holds is not added; a
// security without times holds its newest day whole.
TEST_F(WriterUpdate, OnlyPricesAfterTheNewestStoredAreAdded) {
  struct Case {
    const char* what;
    std::vector<PriceRecord> held, update;
    const char* lines;
  } cases[] = {
      {"daily",
       {Price("A", "01/02/96", 2), Price("A", "01/03/96", 3)},
       {Price("A", "01/01/96", 9), Price("A", "01/03/96", 9), Price("A", "01/05/96", 5),
        Price("A", "01/04/96", 4)},
       "Symbol,Date,Open,High,Low,Close,Volume\n"
       "A,1996-01-02,,3.0000,1.0000,2.0000,10\n"
       "A,1996-01-03,,4.0000,2.0000,3.0000,10\n"
       "A,1996-01-04,,5.0000,3.0000,4.0000,10\n"
       "A,1996-01-05,,6.0000,4.0000,5.0000,10\n"},
      {"intraday",
       {Price("ES", "01/02/96", 1, 93000), Price("ES", "01/02/96", 2, 100000)},
       {Price("ES", "01/02/96", 9, 100000), Price("ES", "01/02/96", 9, 95900), Price("ES", "01/02/96", 9),
        Price("ES", "01/02/96", 3, 100100)},
       "Symbol,Date,Time,Open,High,Low,Close,Volume\n"
       "ES,1996-01-02,09:30:00,,2.0000,0.0000,1.0000,10\n"
       "ES,1996-01-02,10:00:00,,3.0000,1.0000,2.0000,10\n"
       "ES,1996-01-02,10:01:00,,4.0000,2.0000,3.0000,10\n"},
      {"a ticker of other case, a new security",
       {Price("a", "01/02/96", 2)},
       {Price("A", "01/02/96", 9), Price("A", "01/03/96", 3), Price("B", "01/01/96", 1)},
       "Symbol,Date,Open,High,Low,Close,Volume\n"
       "A,1996-01-02,,3.0000,1.0000,2.0000,10\n"
       "A,1996-01-03,,4.0000,2.0000,3.0000,10\n"
       "B,1996-01-01,,2.0000,0.0000,1.0000,10\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "out");
    Write(c.held, false);
    Write(c.update, true);
    EXPECT_EQ(Lines(), c.lines);
  }
}

// A security keeps the layout its file has: values it has no room for are
// left out, and the run is told.
TEST_F(WriterUpdate, StoredLayoutIsKeptAndWhatItCannotHoldIsNoted) {
  Write({Price("A", "01/02/96", 2)}, false);
  PriceRecord with_open = Price("A", "01/03/96", 3, 93000);
  with_open.Open = 2.5;
  with_open.Held |= kHeldOpen;
  Write({with_open}, true);
  EXPECT_EQ(Lines(),
            "Symbol,Date,Open,High,Low,Close,Volume\n"
            "A,1996-01-02,,3.0000,1.0000,2.0000,10\n"
            "A,1996-01-03,,4.0000,2.0000,3.0000,10\n");
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_EQ(notes_[0], "A: F1.DAT keeps its layout of 5 values a price, without the new prices' time, open");
}

// A directory copied from a DOS disk spells its files in lower case: the
// update writes them under their own names, and a price file no index
// lists keeps its number.
TEST_F(WriterUpdate, FilesKeepTheirSpellingAndAnUnlistedPriceFileItsNumber) {
  fs::create_directory(dir_ / "out");
  WriteMetaStockDirectory(dir_ / "out", {{"IBM", "IBM", 1, 5, 'D', DailySeries(960102, 3, 5.0f)}},
                          SampleNames::kLower);
  WriteFile(dir_ / "out/f2.dat", "not listed");
  Write({Price("IBM", "02/01/96", 9), Price("NEW", "02/01/96", 1)}, true);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : Files(dir_ / "out")) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"F3.DAT", "f1.dat", "f2.dat", "master"}));
  EXPECT_EQ(ReadFile(dir_ / "out/f2.dat"), "not listed");
  const std::string lines = Lines();
  EXPECT_NE(lines.find("\nIBM,1996-02-01,"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\nNEW,1996-02-01,"), std::string::npos) << lines;
}

// An update that cannot read what the directory holds fails and leaves it as it was.
TEST(MetaStockUpdate, FailedUpdateLeavesTheDirectoryAsItWas) {
  struct Case {
    const char* what;
    const char* file;    // changed in the directory before the update
    std::size_t keep;    // of its bytes
    const char* reason;  // in the note
  } cases[] = {
      {"a cut price file", "F1.DAT", 40, "F1.DAT, the price file of IBM, is cut"},
      {"a cut MASTER", "MASTER", 60, "MASTER is cut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir / "src");
    fs::create_directory(dir / "out");
    WriteMetaStockDirectory(dir / "src", {{"IBM", "IBM", 1, 5, 'D', DailySeries(960102, 30, 5.0f)},
                                          {"SUN", "SUN", 2, 5, 'D', DailySeries(960102, 30, 5.0f)}});
    WriteMetaStockDirectory(dir / "out", {{"IBM", "IBM", 1, 5, 'D', DailySeries(960102, 20, 5.0f)},
                                          {"SUN", "SUN", 2, 5, 'D', DailySeries(960102, 20, 5.0f)}});
    const std::string path = dir / ("out/" + std::string(c.file));
    WriteFile(path, ReadFile(path).substr(0, c.keep));
    const auto before = Files(dir / "out");
    const Outcome update = Convert(dir / "src", dir / "out", "METASTOCK", "Update=YES\n");
    EXPECT_NE(update.status, kDone);
    EXPECT_TRUE(HasNote(update.notes, c.reason)) << (update.notes.empty() ? "" : update.notes[0]);
    EXPECT_EQ(Files(dir / "out"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "nothing left beside src and out";
  }
}

}  // namespace
}  // namespace qrfx
