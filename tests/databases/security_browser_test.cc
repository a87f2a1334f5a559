/*
 * Checks a browser that opens a price folder, lists its securities and reads one security's
 * prices. Each test writes a small database into a temporary folder, damages or redirects part of
 * it, then opens it and compares what comes back. The row's position ties the calls together: the
 * same index picks a security in the rows, in the symbol lookup and in the price reading. A folder
 * that can't be opened yields no object and a reason in text.
 */
#include "databases/security_browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "test_support.h"
#include "testing/metastock_writer.h"
#include "testing/telechart_writer.h"

namespace qrfx {
namespace {

using test::TestConversion;

// Derives the whole bar from the close, so expected values can be worked out: a close of 101 gives
// open 100, high 103 and low 99.
SamplePrice Close(long date, float close, float volume = 0) {
  SamplePrice p;
  p.date = date;
  p.open = close - 1;
  p.high = close + 2;
  p.low = close - 2;
  p.close = close;
  p.volume = volume;
  return p;
}

TEST(BrowsedDatabase, MetaStockRowsAndOneSecuritysPrices) {
  TestConversion t;
  // The number after the name picks the price file, here one too large for a single byte; the next
  // is the count of stored fields, 2 for date and close. Dates count years from 1900, so 1030106
  // is 2003-01-06.
  SampleIssue closes{"CL", "CLOSES ONLY",           256, 2, 'D', {Close(1030106, 5), Close(1030107, 6)},
                     true, kDateField | kCloseField};
  std::vector<SampleIssue> issues = {
      {"IBM", "INTL BUS MACHINES", 1, 7, 'D', {Close(960102, 100, 1500), Close(960103, 101, 900)}},
      {"ccbf", "Caf\xE9 Fincorp", 2, 4, 'D', {Close(960102, 50)}},
      {"GONE", "NO PRICE FILE", 3, 5, 'W', {Close(960105, 10)}},
      closes,
  };
  WriteMetaStockDirectory(t.dir.path(), issues);
  // Removed only after the directory is written, so GONE stays listed: its first date still shows,
  // with -1 records and the state "missing".
  ASSERT_EQ(std::remove((t.dir / "F3.DAT").c_str()), 0);

  std::string why;
  std::unique_ptr<BrowsedDatabase> db = BrowsedDatabase::Open(t.conv, t.dir.path(), &why);
  ASSERT_TRUE(db) << why;
  EXPECT_STREQ(db->service(), "METASTOCK");
  const std::vector<BrowserRow> rows = db->Rows();
  // Must stop the test on a mismatch, because the loop below indexes the four expected entries by
  // row.
  ASSERT_EQ(rows.size(), 4u);
  struct Expected {
    const char* symbol;
    const char* name;
    char period;
    const char* fields;
    const char* first;
    long records;
    const char* state;
  };
  const Expected expected[] = {
      {"IBM", "INTL BUS MACHINES", 'D', "DOHLCVI", "1996-01-02", 2, ""},
      {"CCBF", "Café Fincorp", 'D', "DHLC", "1996-01-02", 1, ""},  // code page 1252 in UTF-8
      {"GONE", "NO PRICE FILE", 'W', "DHLCV", "1996-01-05", -1, "missing"},
      {"CL", "CLOSES ONLY", 'D', "DC", "2003-01-06", 2, ""},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].symbol);
    EXPECT_EQ(rows[i].symbol, expected[i].symbol);
    EXPECT_EQ(rows[i].name, expected[i].name);
    EXPECT_EQ(rows[i].period, expected[i].period);
    EXPECT_EQ(rows[i].fields, expected[i].fields);
    EXPECT_EQ(rows[i].first_date, expected[i].first);
    EXPECT_EQ(rows[i].records, expected[i].records);
    EXPECT_EQ(rows[i].state, expected[i].state);
    EXPECT_EQ(db->Symbol(static_cast<int>(i)), expected[i].symbol);
  }

  // Starts at the opposite of the expected answer, so the check fails if the call leaves it
  // untouched.
  bool closes_only = true;
  std::vector<ChartPrice> prices = db->Prices(t.conv, 0, closes_only);
  EXPECT_FALSE(closes_only);
  ASSERT_EQ(prices.size(), 2u);
  EXPECT_EQ(prices[0].date, 19960102);
  EXPECT_EQ(prices[1], (ChartPrice{19960103, 100.0f, 103.0f, 99.0f, 101.0f, 900.0f}));

  // Without an open the bar spans the close.
  prices = db->Prices(t.conv, 1, closes_only);
  // The helper set an open of 49, but this security stores four fields without one, so 50, the
  // close, is read instead.
  ASSERT_EQ(prices.size(), 1u);
  EXPECT_EQ(prices[0].open, 50.0f);
  EXPECT_EQ(prices[0].high, 52.0f);

  prices = db->Prices(t.conv, 3, closes_only);
  EXPECT_TRUE(closes_only);
  ASSERT_EQ(prices.size(), 2u);
  EXPECT_EQ(prices[1].date, 20030107);
  EXPECT_EQ(prices[1].close, 6.0f);

  // A missing price file gives no prices, and the browser goes on.
  EXPECT_TRUE(db->Prices(t.conv, 2, closes_only).empty());
  EXPECT_EQ(db->Prices(t.conv, 0, closes_only).size(), 2u);
}

TEST(BrowsedDatabase, TeleChartRowsFromBasenameAndPricesFromNdx) {
  TestConversion t;
  // The values after the date are high, low, close, volume and open, whereas the chart price
  // compared below puts the open first.
  std::vector<NdxPrice> aapl = {{NdxDate(1998, 3, 2), 11, 9, 10, 5000, 9.5f},
                                {NdxDate(1998, 3, 3), 12, 10, 11.5f, 7000, 10}};
  ASSERT_TRUE(WriteTeleChartDirectory(t.dir.path(), {{"AAPL", aapl}, {"MSFT", aapl}}));
  ASSERT_EQ(std::remove((t.dir / "M/MSFT.NDX").c_str()), 0);
  // A piece of a record at the end of a file.
  test::WriteFile(t.dir / "A/AAPL.NDX", NdxFileBytes(aapl) + "xyz");

  std::string why;
  std::unique_ptr<BrowsedDatabase> db = BrowsedDatabase::Open(t.conv, t.dir.path(), &why);
  ASSERT_TRUE(db) << why;
  EXPECT_STREQ(db->service(), "TELECHART");
  const std::vector<BrowserRow> rows = db->Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].symbol, "AAPL");
  EXPECT_EQ(rows[0].first_date, "1998-03-02");
  EXPECT_EQ(rows[0].last_date, "1998-03-03");
  EXPECT_EQ(rows[0].records, 2);
  // The three stray bytes set this state but add nothing to the count of 2 records.
  EXPECT_EQ(rows[0].state, "short");
  EXPECT_EQ(rows[1].symbol, "MSFT");
  EXPECT_EQ(rows[1].state, "missing");
  EXPECT_EQ(db->Symbol(1), "MSFT");

  bool closes_only = true;
  std::vector<ChartPrice> prices = db->Prices(t.conv, 0, closes_only);
  EXPECT_FALSE(closes_only);
  ASSERT_EQ(prices.size(), 2u);
  EXPECT_EQ(prices[1], (ChartPrice{19980303, 10.0f, 12.0f, 10.0f, 11.5f, 7000.0f}));
  EXPECT_TRUE(db->Prices(t.conv, 1, closes_only).empty());
}

TEST(BrowsedDatabase, TeleFileNamesTheDataFolder) {
  TestConversion t;
  const std::string data = t.dir / "quotes";
  ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
  ASSERT_TRUE(WriteTeleChartDirectory(data, {{"DELL", {{NdxDate(1998, 3, 2), 11, 9, 10, 5000, 9.5f}}}}));
  std::string telefile;
  // Nine filler lines put the data folder's path on line ten.
  for (int line = 1; line <= 9; ++line) telefile += "line " + std::to_string(line) + "\r\n";
  test::WriteFile(t.dir / "TELEFILE", telefile + data + "\r\n");
  std::string why;
  std::unique_ptr<BrowsedDatabase> db = BrowsedDatabase::Open(t.conv, t.dir.path(), &why);
  ASSERT_TRUE(db) << why;
  // The opened folder has only the TELEFILE and the subfolder, so this row can come only from
  // following that path.
  ASSERT_EQ(db->Rows().size(), 1u);
  EXPECT_EQ(db->Rows()[0].symbol, "DELL");
  EXPECT_EQ(db->Rows()[0].records, 1);
}

TEST(BrowsedDatabase, AFolderWithoutADatabaseIsRefusedWithItsReason) {
  TestConversion t;
  std::string why;
  EXPECT_FALSE(BrowsedDatabase::Open(t.conv, t.dir.path(), &why));
  EXPECT_NE(why.find("holds no MetaStock or TeleChart database"), std::string::npos) << why;
  EXPECT_FALSE(BrowsedDatabase::Open(t.conv, t.dir / "nothing", &why));
  EXPECT_NE(why.find("is not a folder"), std::string::npos) << why;
}

}  // namespace
}  // namespace qrfx
