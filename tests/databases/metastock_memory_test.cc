// MetaStock directories held in memory: MASTER, EMASTER, XMASTER and the
// price files given as bytes, read without a folder.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/conversion.h"
#include "core/parameter_file.h"
#include "databases/metastock_conversion.h"
#include "databases/metastock_layout.h"
#include "memory_conversion.h"
#include "test_support.h"
#include "testing/metastock_writer.h"

namespace qrfx {
namespace {

SamplePrice Price(long date, float close, float volume = 100.0f) {
  return {date, close - 0.5f, close + 1.0f, close - 1.0f, close, volume, 7.0f, 0.0f};
}

// Files held in memory below C:\MS, the keys of a case applied.
struct MemoryConversion : test::MemoryConversion {
  explicit MemoryConversion(const std::vector<std::pair<const char*, std::string>>& keys)
      : test::MemoryConversion("C:\\MS") {
    for (const auto& [key, value] : keys) EXPECT_TRUE(ApplyParameter(conv, key, value)) << key;
  }
};

// A directory held in memory: the files of its issues, then the changes of
// a case (a file replaced, or removed when its bytes are empty).
struct MemoryCase {
  const char* name;
  std::vector<SampleIssue> issues;
  std::vector<MetaStockFile> changes;
  std::vector<std::pair<const char*, std::string>> keys;
  std::string window;  // the text shown, the summary line included
  std::string status;  // the run's status message after the reading
};

// The bytes of MASTER with its count raised to announce more issues than it holds.
// The text of a boxed notice as the window shows it.
std::string Box(const std::string& text) {
  const std::string rule = "+" + std::string(76, '-') + "+\n";
  return "\n" + rule + "|" + text + std::string(76 - text.size(), ' ') + "|\n" + rule + "\n";
}

std::string MasterAnnouncing(const std::vector<SampleIssue>& issues, char count) {
  std::string master = MasterFileBytes(issues);
  master[metastock::kMasterCount] = count;
  return master;
}

// A price file cut after its header and whole records, plus a piece of one.
std::string PriceFileCut(const SampleIssue& issue, std::size_t records) {
  const std::size_t record = metastock::kValueSize * static_cast<std::size_t>(issue.fields);
  return PriceFileBytes(issue).substr(0, (records + 1) * record + 2);
}

TEST(MetaStockFromMemory, DirectoriesHeldInMemory) {
  const SampleIssue aaa{"AAA", "ALPHA", 1, 7, 'D', {Price(960314, 10.0f), Price(960315, 11.0f)}};
  const SampleIssue bbb{"BBB", "BRAVO", 2, 5, 'D', {Price(960315, 20.0f, 250.0f)}};
  SampleIssue unnamed{"", "CHARLIE COMPANY", 3, 6, 'D', {Price(960318, 30.0f)}};
  SampleIssue dated = aaa;
  dated.fields = 0;  // an entry that stores no values
  SampleIssue wide{"WIDE", "EIGHT VALUES", 4, 8, 'D', {Price(960315, 40.0f)}};
  wide.prices[0].time = 93000.0f;
  SampleIssue extended{"EXT", "EXTENDED ISSUE", 256, 7, 'D', {Price(960315, 50.0f)}, true};
  SampleIssue renamed = unnamed;
  renamed.name = "DELTA CORP";
  SampleIssue longer = aaa;
  longer.prices.push_back(Price(960318, 12.0f));
  SampleIssue low_number = extended;
  low_number.ticker = "LOW";
  low_number.file_number = 9;
  const std::vector<std::pair<const char*, std::string>> all = {
      {"OutputFmt", "Symbol,Date,Open,High,Low,Close,Volume,OpenInt"}};
  const std::string a1 = "\"AAA\",\"03/14/96\",9.5000,11.0000,9.0000,10.0000,100,7.0000\n";
  const std::string a2 = "\"AAA\",\"03/15/96\",10.5000,12.0000,10.0000,11.0000,100,7.0000\n";
  const std::string b1 = "\"BBB\",\"03/15/96\",0.0000,21.0000,19.0000,20.0000,250,0.0000\n";
  const MemoryCase cases[] = {
      {"MASTER alone", {aaa, bbb}, {}, all, a1 + a2 + b1 + "Issues converted: 2, not converted: 0\n", ""},
      {"5, 6, 7 and 8 values",
       {bbb, unnamed, aaa, wide},
       {},
       {{"OutputFmt", "Symbol,Date,Time,Open,Close,Volume,OpenInt"}},
       // Values an issue does not store are 0; the symbol of a blank ticker
       // is the first word of the name.
       "\"BBB\",\"03/15/96\",,0.0000,20.0000,250,0.0000\n"
       "\"CHARLIE\",\"03/18/96\",,29.5000,30.0000,100,0.0000\n"
       "\"AAA\",\"03/14/96\",,9.5000,10.0000,100,7.0000\n"
       "\"AAA\",\"03/15/96\",,10.5000,11.0000,100,7.0000\n"
       "\"WIDE\",\"03/15/96\",09:30:00,39.5000,40.0000,100,7.0000\n"
       "Issues converted: 4, not converted: 0\n",
       ""},
      {"EMASTER's long name for MASTER's entry of the same number and ticker",
       {unnamed, bbb},
       {{"EMASTER", EMasterFileBytes({renamed})}},
       {{"OutputFmt", "Symbol,Date,Close"}},
       "\"DELTA\",\"03/18/96\",30.0000\n\"BBB\",\"03/15/96\",20.0000\nIssues converted: 2, not converted: "
       "0\n",
       ""},
      {"EMASTER standing in for a MASTER cut in its header",
       {aaa, bbb},
       {{"MASTER", "\x02"}, {"EMASTER", EMasterFileBytes({aaa, bbb})}},
       all,
       Box("Error in File:C:\\MS\\MASTER (Line 1)") + a1 + a2 + b1 +
           "Issues converted: 2, not converted: 0\n",
       ""},
      {"XMASTER beyond 255, and an entry of MASTER's numbers",
       {aaa, extended, low_number},
       {},
       all,
       a1 + a2 + "\"EXT\",\"03/15/96\",49.5000,51.0000,49.0000,50.0000,100,7.0000\n" +
           Box("Error in File:C:\\MS\\XMASTER (Line 2)") + "Issues converted: 2, not converted: 1\n",
       ""},
      {"a missing price file",
       {aaa, bbb},
       {{"F1.DAT", ""}},
       all,
       "File: C:\\MS\\F1.DAT\nERROR: can't find DAT file\n" + b1 + "Issues converted: 1, not converted: 1\n",
       "ERROR: can't find DAT file"},
      {"a price file cut in its second record",
       {aaa, bbb},
       {{"F1.DAT", PriceFileCut(aaa, 1)}},
       all,
       a1 + "ERROR: attempt to read past end of file\n" + b1 + "Issues converted: 1, not converted: 1\n",
       "ERROR: attempt to read past end of file"},
      {"a price file shorter than its header",
       {aaa, bbb},
       {{"F2.DAT", "\x01"}},
       all,
       a1 + a2 + "ERROR: can't read number of records\nIssues converted: 1, not converted: 1\n",
       "ERROR: can't read number of records"},
      {"an entry without values",
       {dated, bbb},
       {},
       all,
       Box("Error in File:C:\\MS\\MASTER (Line 1)") + b1 + "Issues converted: 1, not converted: 1\n",
       ""},
      {"MASTER announcing an entry it does not hold",
       {aaa, bbb},
       {{"MASTER", MasterAnnouncing({aaa, bbb}, 3)}},
       all,
       a1 + a2 + b1 + "ERROR: can't read issue record\nIssues converted: 2, not converted: 0\n",
       "ERROR: can't read issue record"},
      {"BegDate and EndDate taken as bounds",
       {longer, bbb},
       {},
       {{"OutputFmt", "Symbol,Date,Close"}, {"BegDate", "03/15/96"}, {"EndDate", "03/15/96"}},
       "\"AAA\",\"03/15/96\",11.0000\n\"BBB\",\"03/15/96\",20.0000\nIssues converted: 2, not converted: 0\n",
       ""},
  };
  for (const MemoryCase& c : cases) {
    MemoryConversion m(c.keys);
    for (const MetaStockFile& f : MetaStockDirectoryFiles(c.issues))
      m.files.Add("C:\\MS\\" + f.name, f.bytes);
    for (const MetaStockFile& f : c.changes) {
      m.files.Add("C:\\MS\\" + f.name, f.bytes);
      if (f.bytes.empty()) m.files.Remove("C:\\MS\\" + f.name);
    }
    EXPECT_TRUE(ReadMetaStockDatabase(m.reading.context()).ok()) << c.name;
    EXPECT_EQ(m.console.text(), c.window) << c.name;
    EXPECT_EQ(m.conv.report.StatusMessage.view(), c.status) << c.name;
  }
}

}  // namespace
}  // namespace qrfx
