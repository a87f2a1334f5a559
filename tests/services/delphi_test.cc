/*
 * Runs captured Delphi terminal sessions through the reader, either as a whole conversion with
 * test::ConvertCapture or directly with ReadDelphiCapture and the string helpers, and compares the
 * prices that come out. Most tests share kBlock: a prompt line, a column heading and three quote
 * lines. The prompt opens a block, and quote lines are read only inside one.
 */
#include "services/delphi.h"

#include <gtest/gtest.h>

#include "capture_run.h"
#include "string_reading.h"

namespace qrfx {
namespace {

const char kBlock[] =
    "Symbol(s), ?, or EXIT> CCBF,CPL,FIIIX\n"
    "        Last      Close/Bid Open/Ask  High      Low       Volume\n"
    "CCBF     38 1/4    38        38 1/4                              800\n"
    "CPL      32 3/8    32 3/8    32 1/2    32 1/2    32 1/4       165100\n"
    "FIIIX   Bid/Asked 1217      1217\n";

// An empty, zero or negative VolumeDiv acts as 100, so 165100 gives 1651. Remainders are dropped:
// 800 / 7 gives 114. FIIIX has no volume and gives 0.
TEST(DelphiCapture, VolumeDivisor) {
  struct Case {
    std::string divisor, volumes;
  } cases[] = {
      {"", "8\n1651\n0\n"},      {"0", "8\n1651\n0\n"},    {"-3", "8\n1651\n0\n"},
      {"1", "800\n165100\n0\n"}, {"7", "114\n23585\n0\n"}, {"127", "6\n1300\n0\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::ConvertCapture("Service=DELPHI\nOutputFmt=Volume\nVolumeDiv=" + c.divisor, kBlock),
              c.volumes)
        << c.divisor;
  }
}

TEST(DelphiCapture, NothingOutsideABlock) {
  // Cutting after the first line break removes just the prompt. The two inputs below show that it
  // must also match in case and start in the first column.
  std::string quotes = std::string(kBlock).substr(std::string(kBlock).find('\n') + 1);
  EXPECT_EQ(test::ConvertCapture("Service=DELPHI", quotes), "");
  EXPECT_EQ(test::ConvertCapture("Service=DELPHI", "symbol(s), ?, or EXIT> CCBF\n" + quotes), "");
  EXPECT_EQ(test::ConvertCapture("Service=DELPHI", " Symbol(s), ?, or EXIT> CCBF\n" + quotes), "");
}

TEST(DelphiCapture, LineWithoutALetterSymbolIsSkippedAndTheBlockGoesOn) {
  EXPECT_EQ(test::ConvertCapture("Service=DELPHI\nBegDate=03/26/96",
                                 "Symbol(s), ?, or EXIT> 1ABC,*,CCBF\n"
                                 "1ABC     38 1/4    38        38 1/4                              800\n"
                                 "*        38 1/4    38        38 1/4                              800\n"
                                 "CCBF     38 1/4    38        38 1/4                              800\n"),
            "\"CCBF\",38.2500,\"03/26/96\",\"PRC\",8\n");
}

// CCBF tells the columns apart: Last is 38 1/4 and Close/Bid is 38, and the close comes out as
// 38.25. CPL's high of 32 1/2 and low of 32 1/4 are not carried over.
TEST(DelphiCapture, HighAndLowAreZeroAndCloseBidIsUnused) {
  EXPECT_EQ(test::ConvertCapture(
                "Service=DELPHI\nBegDate=03/26/96\nOutputFmt=Symbol,Date,Open,High,Low,Close,Change", kBlock),
            "\"CCBF\",\"03/26/96\",0.0000,0.0000,0.0000,38.2500,0.0000\n"
            "\"CPL\",\"03/26/96\",0.0000,0.0000,0.0000,32.3750,0.0000\n"
            "\"FIIIX\",\"03/26/96\",0.0000,0.0000,0.0000,12.1700,0.0000\n");
}

TEST(DelphiCapture, ReadFromAString) {
  test::ExpectPrices(
      ReadDelphiCapture,
      {
          {"", {}},
          {kBlock,
           {"CCBF 03/26/96 38.25 0 0 8 8", "CPL 03/26/96 32.375 0 0 1651 8", "FIIIX 03/26/96 12.17 0 0 0 0"}},
          // An empty line ends a block; quote lines after it wait for the next prompt.
          {"Symbol(s), ?, or EXIT> A\nCCBF     38 1/4\n\nCPL      32 3/8\nSymbol(s) again\nGE       72\n",
           {"CCBF 03/26/96 38.25 0 0 0 8", "GE 03/26/96 72 0 0 0 8"}},
      },
      "03/26/96");
}

// The failure is set for the second price, so the input must hold at least two quotes; kBlock has
// three.
TEST(DelphiCapture, AFailedWriteEndsTheReading) {
  test::ExpectFailedWriteEndsReading(ReadDelphiCapture, kBlock, "03/26/96");
}

}  // namespace
}  // namespace qrfx
