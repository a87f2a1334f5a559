// Updates of a MetaStock directory (Update=YES into OutputStyle=METASTOCK):
// each security it lists keeps its prices and layout and gets only newer
// ones appended, new securities take the next free file numbers (MASTER up
// to 255, then XMASTER), an update with nothing new leaves the directory
// untouched, and one that fails leaves it as it was (the writer used directly:
// metastock_writer_test.cc).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "databases/metastock_layout.h"
#include "test_support.h"
#include "testing/metastock_writer.h"

namespace qrfx {
namespace {

namespace fs = std::filesystem;
namespace ms = metastock;
using test::ReadFile;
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
    // MASTER's records it held change only in their last date.
    const std::string& master = before.at("MASTER");
    for (std::size_t at = ms::kMasterRecordSize; at < master.size(); at += ms::kMasterRecordSize) {
      std::string was = master.substr(at, ms::kMasterRecordSize);
      std::string now = after.at("MASTER").substr(at, ms::kMasterRecordSize);
      was.replace(ms::kMasterLastDate, 4, 4, '-');
      now.replace(ms::kMasterLastDate, 4, 4, '-');
      EXPECT_EQ(now, was) << "MASTER record " << at / ms::kMasterRecordSize;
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
