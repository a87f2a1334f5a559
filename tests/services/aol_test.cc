#include "services/aol.h"

#include <gtest/gtest.h>

#include "capture_run.h"
#include "string_reading.h"

namespace qrfx {
namespace {

TEST(AolCapture, CutsThreeWordsKeepingOneBlankInThePrice) {
  struct Case {
    std::string line, symbol, quantity, price;
  } cases[] = {
      {"ABT     ---     41      +1/4                    ", "ABT", "---", "41 "},
      {"ABX     ---     29 7/8  0", "ABX", "---", "29 7/8"},
      {"FIIIX   ---     12.17   -0.19\n", "FIIIX", "---", "12.17 "},
      {"   XYZ  10  5 1/4", "XYZ", "10", "5 1/4"},                 // blanks before a word are dropped
      {"HRB     ---     38.25 +1/8", "HRB", "---", "38.25 +1/8"},  // one blank joins the change
      {"BCR\t---\t35 1/8\t+1/2", "BCR", "---", "35 1/8"},
      {"WANG\t\t10\t6\t\t-1/8", "WANG", "10", "6\t"},  // a tab is the one inner gap as well
      {"NEWCO   100", "NEWCO", "100", ""},
      {"ONE", "ONE", "", ""},
      {"", "", "", ""},
      {"GE 50 72 1/2\nIGNORED", "GE", "50", "72 1/2"},  // the newline ends the line
      {"A/B 1/2 3/4 5", "A/B", "1/2", "3/4"},           // a "/" in an earlier word does not count
      {"X 1 2/ 3", "X", "1", "2/"},
  };
  for (const Case& c : cases) {
    AolWords w = CutAolWords(c.line);
    EXPECT_EQ(w.word[0], c.symbol) << "[" << c.line << "]";
    EXPECT_EQ(w.word[1], c.quantity) << "[" << c.line << "]";
    EXPECT_EQ(w.word[2], c.price) << "[" << c.line << "]";
  }
}

TEST(AolCapture, TellsPriceLinesFromHeadings) {
  struct Case {
    std::string word0;
    bool price_line;
  } cases[] = {
      {"ABT", true},          {"t", true},          {"Z9", true},
      {"Portfolio:", false},  {"PORTFOLIO", false}, {"Portfoli", true},  // shorter than the keyword
      {"Ticker", false},      {"TICKERX", false},   {"tickers", false},
      {"Symbol", false},      {"SYMBOLS", false},   {"Curr.", false},
      {"curr.", false},       {"Curr", true},       {"Purch.", false},
      {"PURCH.PRICE", false}, {"Purch", true},      {"", false},
      {"---", false},         {"1ABC", false},      {"***", false},
      {"\xC4XY", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAolPriceLine(c.word0), c.price_line) << c.word0;
}

TEST(AolCapture, TabInsideThePriceWordReadsAsABlank) {
  // Columns separated by tabs: the tab after the price joins the price word
  // as its inner gap, and the price must read as it does with a blank there.
  struct Case {
    std::string line, symbol, close;
  } cases[] = {
      {"ABT\t---\t41\t+1/4\n", "ABT", "41.0000"},       // a whole price, then a fractional change
      {"ABT     ---     41 +1/4\n", "ABT", "41.0000"},  // the same with a blank
      {"ABX\t---\t29\t7/8\n", "ABX", "29.8750"},          {"BCR\t---\t35 1/8\t+1/2\n", "BCR", "35.1250"},
      {"FIIIX\t---\t12.17\t-0.19\n", "FIIIX", "12.1700"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::ConvertCapture("Service=AOL\nBegDate=03/14/96", c.line),
              "\"" + c.symbol + "\"," + c.close + ",\"03/14/96\",\"PRC\",0\n")
        << c.line;
  }
}

TEST(AolCapture, LongLinesAreReadInPieces) {
  // A line of 300 characters: the first 254 are one line, the rest another.
  std::string line = "LONG    ---     12 1/2" + std::string(254 - 22, ' ') + "ABC     ---     7 3/4" +
                     std::string(300 - 254 - 21, ' ') + "\n";
  std::string out = test::ConvertCapture("Service=AOL\nBegDate=03/14/96", line);
  EXPECT_EQ(out, "\"LONG\",12.5000,\"03/14/96\",\"PRC\",0\n\"ABC\",7.7500,\"03/14/96\",\"PRC\",0\n");
}

TEST(AolCapture, ReadFromAString) {
  test::ExpectPrices(
      ReadAolCapture,
      {
          {"", {}},
          // "+1/4" is the change, not part of the price.
          {"Portfolio: Mine\nTicker  Qty  Price\nABT     ---     41 +1/4\n", {"ABT 03/14/96 41 0 0 0 0"}},
          {"ABX\t---\t29\t7/8\r\n1ABC 10 5\nfiiix 5 12.17\n",
           {"ABX 03/14/96 29.875 0 0 0 0", "fiiix 03/14/96 12.17 0 0 0 0"}},
          {"ZERO 10 0\n", {"ZERO 03/14/96 0 0 0 0 0"}},  // the run, not the reader, drops a zero close
      },
      "03/14/96");
}

TEST(AolCapture, AFailedWriteEndsTheReading) {
  test::ExpectFailedWriteEndsReading(ReadAolCapture, "ABT 1 41\nGE 2 72\nHRB 3 38\n", "03/14/96");
}

}  // namespace
}  // namespace qrfx
