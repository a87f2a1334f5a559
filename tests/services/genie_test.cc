/*
 * Checks how GEnie captures turn into prices, with inputs built from Heading, which names the
 * price columns, and kQuote, one ticker with two dated lines. The title in the heading decides
 * what the three prices and the volume mean, and quote lines before a heading are ignored. The
 * second quote line has no ticker and takes the one from the line above, so several tests alter
 * the first line and watch what becomes of the second. Another test holds SplitGenieQuoteLine to
 * the results of the general field table.
 */
#include "services/genie.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "capture_run.h"
#include "string_reading.h"

namespace qrfx {
namespace {

// Pads the title to nine characters so that the columns after it stay in place. A title longer
// than nine would make the unsigned subtraction wrap round and the string constructor throw.
std::string Heading(const std::string& title) {
  std::string h = "Tick  Description               TP C Date    ";
  return h + title + std::string(9 - title.size(), ' ') + "Low      Close  Vol 100s\n";
}

// The columns are fixed: the type is at offset 32 and the date at 37. Tests that overwrite part of
// a line must put in as many characters as they take out.
const char kQuote[] =
    "CPL   CAROLINA PWR & LT CO           03/26   32.625   32.375   32.500    767\n"
    "                                     03/25   32.750   32.375   32.625   5155\n";

// High reads the prices as high, low and close, so the first line closes at 32.5, its third price.
// NAV and Bid take the first price, 32.625, as the close and leave high and low at zero; Bid keeps
// the volume of 767 while NAV gives 0. With another title nothing is written.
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

// One X, F or Z in either case, or a blank, keeps the quote, and the X may stand in either
// position. Only the first line's type is changed, yet a refused type drops the second line too,
// since both belong to one quote.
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

// Unlike the Delphi reader, an empty, zero or negative divisor leaves the volume as it stands.
// With 100 the remainders are dropped: 767 gives 7 and 5155 gives 51.
TEST(GenieCapture, VolumeDividedOnlyWhenAsked) {
  struct Case {
    std::string divisor;
    std::string volumes;
  } cases[] = {{"", "767,5155"}, {"0", "767,5155"}, {"-5", "767,5155"}, {"1", "767,5155"}, {"100", "7,51"}};
  for (const Case& c : cases) {
    std::string out = test::ConvertCapture("Service=GENIE\nOutputFmt=Volume\nVolumeDiv=" + c.divisor,
                                           Heading("High") + kQuote);
    std::string volumes = c.volumes;
    // The table writes the two volumes with a comma between them; the output has each on its own
    // line.
    volumes.replace(volumes.find(','), 1, "\n");
    EXPECT_EQ(out, volumes + "\n") << c.divisor;
  }
}

TEST(GenieCapture, EndOfFileRightAfterAHeading) {
  EXPECT_EQ(test::ConvertCapture("Service=GENIE\nBegDate=03/27/96", kQuote + Heading("High")), "");
  // Keeps the whole first quote line and cuts off the second quote, so the input ends where a
  // continuation line could follow.
  std::string first_only = Heading("High") + std::string(kQuote).substr(0, 78);
  EXPECT_EQ(test::ConvertCapture("Service=GENIE\nBegDate=03/27/96", first_only),
            "\"CPL\",32.5000,\"03/26/96\",\"PRC\",767\n");
}

TEST(GenieCapture, QuoteLineSplitReadsWhatTheFieldTableReads) {
  // Random lines of the quote layout's characters and lengths, and a few
  // made by hand: short lines, quotes, tabs, fractions, a letter in a gap.
  std::vector<std::string> lines = {
      "",
      "CPL",
      "CPL   CAROLINA PWR & LT CO           03/26   32.625   32.375   32.500    767",
      "WANGB WANG LABS                 X  B 03/26  1 7/8    \"12.5\"    32.500  5155 and more",
      "                                     03/25           NOT TRADED",
      "'ABC' \tDESC                    PRxY 12/31x    .5     +1/4   -1/2       21,854",
      std::string(80, '9'),
      std::string(34, ' ') + "Q",
      std::string(36, ' ') + "7",
      "CPL   CAROLINA PWR & LT CO           03/26  \x85 32.62\x01 1e3       99999999999  77\x85",
  };
  // The fixed seed gives the same lines on every run, so a failure can be repeated.
  std::mt19937 rng(26);
  // The literal is split before the e because a hex escape takes in every hex digit that follows,
  // and \x85e would be read as one character.
  const char kChars[] =
      " 0123456789./ABXZFy\"'\t-+\x01\x85"
      "e";
  for (int i = 0; i < 3000; ++i) {
    std::string line(rng() % 90, ' ');
    for (char& c : line)
      if (rng() % 3 != 0) c = kChars[rng() % (sizeof kChars - 1)];
    // Lengths run from 0 to 89, so some lines end before the later columns begin. About a third of
    // the characters are left blank, and the - 1 keeps the literal's closing null out of the
    // choice.
    lines.push_back(line);
  }
  test::StringReading reading("");
  reading.params.BegDate = "06/26/96";
  ReaderContext ctx{reading.lines(), reading.fields, reading.price, reading, reading.params, reading.clock()};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    ConfigureGenieQuoteLine(ctx.fields);
    SplitFields(ctx, line);
    const auto& v = ctx.fields.Value;
    // A new set of fields for each line, so nothing from the line before can hide a field that the
    // split failed to set.
    GenieQuoteFields q;
    SplitGenieQuoteLine(ctx, line, true, q);
    EXPECT_EQ(q.tick.text.view(), v[0].text.view());
    EXPECT_EQ(q.type.text.view(), v[2].text.view());
    EXPECT_EQ(q.class_letter.text.view(), v[3].text.view());
    EXPECT_EQ(q.date.date.view(), v[4].date.view());
    EXPECT_EQ(q.first.price, v[5].price);
    EXPECT_EQ(q.second.price, v[6].price);
    EXPECT_EQ(q.third.price, v[7].price);
    EXPECT_EQ(q.volume.integer, v[8].integer);
  }
}

TEST(GenieCapture, ReadFromAString) {
  test::ExpectPrices(
      ReadGenieCapture,
      {
          {"", {}},
          {kQuote, {}},  // no heading: nothing says what the lines mean
          {Heading("High") + kQuote,
           {"CPL 03/26/96 32.5 32.625 32.375 767 14", "CPL 03/25/96 32.625 32.75 32.375 5155 14"}},
          // A class letter completes a five-letter ticker.
          {Heading("NAV") + "WANGB WANG LABS                 X  C 03/26    7.500\n",
           {"WANGBC 03/26/96 7.5 0 0 0 0"}},
      },
      "03/27/96");
}

// The second price comes from the continuation line, so the write fails in the middle of a quote,
// with another heading and quote still unread.
TEST(GenieCapture, AFailedWriteEndsTheReading) {
  test::ExpectFailedWriteEndsReading(ReadGenieCapture, Heading("High") + kQuote + Heading("High") + kQuote,
                                     "03/27/96");
}

}  // namespace
}  // namespace qrfx
