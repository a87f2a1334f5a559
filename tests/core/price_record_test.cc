#include "core/price_record.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace qrfx {
namespace {

class OutputLineTest : public ::testing::Test {
 protected:
  test::TestConversion t;
  PriceRecord& r = t.conv.price;
  void SetUp() override { ResetPriceRecord(t.conv); }
  std::string Emit() {
    t.console.ClearText();
    EmitPriceRecord(t.conv);
    return t.console.text();
  }
};

TEST_F(OutputLineTest, WorkedExamples) {
  r.Symbol = "ccbf";
  r.Close = 50.5;
  r.Date = "03/26/96";
  r.Volume = 58;
  EXPECT_EQ(Emit(), "\"CCBF\",50.5000,\"03/26/96\",\"PRC\",58\n");
  EXPECT_EQ(r.Symbol.view(), "CCBF");  // the record keeps the upper-cased symbol

  t.conv.params.OutputFmt = {kDateColumn, kOpenColumn, kHighColumn, kLowColumn, kCloseColumn, kVolumeColumn};
  r.Date = "04/13/93";
  r.Open = 34.5;
  r.High = 35.125;
  r.Low = 34.25;
  r.Close = 34.375;
  r.Volume = 3648;
  EXPECT_EQ(Emit(), "\"04/13/93\",34.5000,35.1250,34.2500,34.3750,3648\n");
  EXPECT_EQ(t.conv.emitted_count, 2);
}

TEST_F(OutputLineTest, IncompleteRecordsAreSkipped) {
  r.Symbol = "X";
  r.Date = "03/26/96";
  for (double close : {0.0, -1.0}) {
    r.Close = close;
    EXPECT_EQ(Emit(), "");
  }
  r.Close = 1.0;
  r.Symbol.clear();
  EXPECT_EQ(Emit(), "");
  r.Symbol = "X";
  r.Date.clear();
  EXPECT_EQ(Emit(), "");
  EXPECT_EQ(t.conv.emitted_count, 0);
}

TEST_F(OutputLineTest, ColumnFormats) {
  r.Symbol = "a\"b";
  r.Date = "03/26/96";
  r.Close = static_cast<float>(12345.67);  // as a price read from text
  r.Volume = -1;
  t.conv.params.OutputFmt = {kSymbolColumn, kCloseColumn, kChangeColumn, kVolumeColumn, kTypeColumn, kCloseColumn};
  EXPECT_EQ(Emit(), "\"A\"B\",12345.6699,0.0000,-1,\"PRC\",12345.6699\n");
  t.conv.params.OutputFmt = {kTypeColumn};
  EXPECT_EQ(Emit(), "\"PRC\"\n");
  t.conv.params.OutputFmt = {};
  EXPECT_EQ(Emit(), "\n");  // no columns: an empty line, still counted
  EXPECT_EQ(t.conv.emitted_count, 3);
  // Nine columns at the most, and huge values fit.
  t.conv.params.OutputFmt = {5, 5, 5, 5, 5, 5, 5, 5, 5};
  r.Close = 3.4e38;
  std::string line = Emit();
  EXPECT_EQ(std::count(line.begin(), line.end(), ','), 8);
  r.Close = 29.875;
  r.Volume = 0;
  t.conv.params.OutputFmt = {kCloseColumn, kVolumeColumn};
  EXPECT_EQ(Emit(), "29.8750,0\n");
}

TEST_F(OutputLineTest, RoundsLikePrintf) {
  t.conv.params.OutputFmt = {kCloseColumn};
  r.Symbol = "X";
  r.Date = "01/01/96";
  for (double v : {0.00005, 0.00015, 1.23455, 2.5, 1e15, 0.1, 7.0 / 3.0, 123456789.125}) {
    r.Close = v;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.4f\n", v);
    EXPECT_EQ(Emit(), expected);
  }
}

}  // namespace
}  // namespace qrfx
