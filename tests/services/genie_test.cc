#include "services/genie.h"

#include <gtest/gtest.h>

#include "capture_run.h"

namespace qrfx {
namespace {

std::string Heading(const std::string& title) {
  std::string h = "Tick  Description               TP C Date    ";
  return h + title + std::string(9 - title.size(), ' ') + "Low      Close  Vol 100s\n";
}

const char kQuote[] =
    "CPL   CAROLINA PWR & LT CO           03/26   32.625   32.375   32.500    767\n"
    "                                     03/25   32.750   32.375   32.625   5155\n";

TEST(GenieCapture, TitleChoosesTheQuoteKind) {
  struct Case {
    std::string title, out;
  } cases[] = {
      {"High",
       "\"CPL\",\"03/26/96\",32.5000,32.6250,32.3750,767\n\"CPL\",\"03/25/"
       "96\",32.6250,32.7500,32.3750,5155\n"},
      {"NAV", "\"CPL\",\"03/26/96\",32.6250,0.0000,0.0000,0\n\"CPL\",\"03/25/96\",32.7500,0.0000,0.0000,0\n"},
      {"Bid",
       "\"CPL\",\"03/26/96\",32.6250,0.0000,0.0000,767\n\"CPL\",\"03/25/96\",32.7500,0.0000,0.0000,5155\n"},
      {"high", ""},  // compared with case
      {"BID", ""},
      {"Ask", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        test::ConvertCapture("Service=GENIE\nBegDate=03/27/96\nOutputFmt=Symbol,Date,Close,High,Low,Volume",
                             Heading(c.title) + kQuote),
        c.out)
        << c.title;
  }
}

TEST(GenieCapture, TypeColumnKeepsOrAbandonsTheQuote) {
  struct Case {
    std::string type;
    bool written;
  } cases[] = {
      {"  ", true}, {"X ", true},  {"F ", true},  {"Z ", true},  {"x ", true},
      {" X", true}, {"PR", false}, {"W ", false}, {"XX", false}, {"0 ", false},
  };
  for (const Case& c : cases) {
    std::string quote = kQuote;
    quote.replace(32, 2, c.type);
    std::string out = test::ConvertCapture("Service=GENIE\nBegDate=03/27/96", Heading("High") + quote);
    EXPECT_EQ(out,
              c.written
                  ? "\"CPL\",32.5000,\"03/26/96\",\"PRC\",767\n\"CPL\",32.6250,\"03/25/96\",\"PRC\",5155\n"
                  : "")
        << "[" << c.type << "]";
  }
}

TEST(GenieCapture, FirstLineTickerThatIsNotASymbol) {
  // The first quote line is skipped, but its ticker is kept for the second line.
  struct Case {
    std::string ticker, out;
  } cases[] = {
      {"1AB", "\"1AB\",32.6250,\"03/25/96\",\"PRC\",5155\n"},
      {"*  ", "\"*\",32.6250,\"03/25/96\",\"PRC\",5155\n"},
      {"   ", ""},  // no ticker at all: neither line has a symbol
  };
  for (const Case& c : cases) {
    std::string quote = kQuote;
    quote.replace(0, 3, c.ticker);
    EXPECT_EQ(test::ConvertCapture("Service=GENIE\nBegDate=03/27/96", Heading("High") + quote), c.out)
        << "[" << c.ticker << "]";
  }
}

TEST(GenieCapture, VolumeDividedOnlyWhenAsked) {
  struct Case {
    std::string divisor;
    std::string volumes;
  } cases[] = {{"", "767,5155"}, {"0", "767,5155"}, {"-5", "767,5155"}, {"1", "767,5155"}, {"100", "7,51"}};
  for (const Case& c : cases) {
    std::string out = test::ConvertCapture("Service=GENIE\nOutputFmt=Volume\nVolumeDiv=" + c.divisor,
                                           Heading("High") + kQuote);
    std::string volumes = c.volumes;
    volumes.replace(volumes.find(','), 1, "\n");
    EXPECT_EQ(out, volumes + "\n") << c.divisor;
  }
}

TEST(GenieCapture, EndOfFileRightAfterAHeading) {
  EXPECT_EQ(test::ConvertCapture("Service=GENIE\nBegDate=03/27/96", kQuote + Heading("High")), "");
  std::string first_only = Heading("High") + std::string(kQuote).substr(0, 78);
  EXPECT_EQ(test::ConvertCapture("Service=GENIE\nBegDate=03/27/96", first_only),
            "\"CPL\",32.5000,\"03/26/96\",\"PRC\",767\n");
}

}  // namespace
}  // namespace qrfx
