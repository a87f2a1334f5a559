/*
 * Checks the reader of CompuServe captures, from its small decisions up to whole inputs. Two tests
 * call the helpers that judge an update date and choose a layout; the others pass text held in
 * memory through the reader and compare the price lines it yields. Most go through ReadInput,
 * which sets up a run with a fixed BegDate and collects what reaches the window, while the last
 * two take records straight from the reader. BegDate matters throughout: it supplies the year of a
 * date such as 3/14, and the whole date where a quote has only a time.
 */
#include "services/compuserve.h"

#include <gtest/gtest.h>

#include <string>

#include "run/run_reader_context.h"
#include "string_reading.h"
#include "test_support.h"

namespace qrfx {
namespace {

// The function answers and also edits its argument, so both are checked. A slash alone does not
// make a date, as N/A shows, and an empty text counts as one. In 6/25** the last mark is removed
// first and the other then cuts the text, which leaves 6/25.
TEST(CompuServe, IsUpdateDate) {
  struct Case {
    std::string in;
    bool is_date;
    std::string after;
  } cases[] = {
      {"3:53", false, "3:53"},  // a time of day: the run's BegDate is used
      {"4:01pm", false, "4:01pm"},
      {"6/25", true, "6/25"},
      {"6/25*", true, "6/25"},   // the trailing mark goes
      {"6/25**", true, "6/25"},  // the last goes first, the inner one cuts
      {"12*34", true, "12"},     // an inner "*" ends the text
      {"06/25/96", true, "06/25/96"},
      {"", true, ""},  // no Update at all: BegDate through NormalizeDate
      {"*", true, ""},
      {"N/A", false, "N/A"},
      {"6-25", false, "6-25"},
  };
  for (const Case& c : cases) {
    DateText text(c.in);
    EXPECT_EQ(IsUpdateDate(text), c.is_date) << "[" << c.in << "]";
    EXPECT_EQ(text.view(), c.after) << "[" << c.in << "]";
  }
}

// Any HistFlg other than 0, even -1, decides the layout before the line is looked at. Otherwise
// the line's opening characters decide, and BASICQUOTES is what remains when nothing else fits.
// The eight-character window explains two cases: two blanks and Ticker fill it exactly, while a
// tab and three blanks leave room only for Tick.
TEST(CompuServe, LayoutChoice) {
  using L = CompuServeLayout;
  struct Case {
    std::int16_t hist_flg;
    std::string first_line;
    L layout;
  } cases[] = {
      {1, " Ticker   Volume    High", L::kHistory},  // HistFlg wins over everything
      {1, "\"CPL\",2284,32.500", L::kHistory},
      {-1, "Subject: Quotes", L::kHistory},
      {0, "\"CPL\",2284,32.500,32.250,32.250,.125,19930319", L::kQQuotes},
      {0, "  \"CPL\",2284,32.500", L::kBasicQuotes},  // the quote must be the very first character
      {0, " Ticker   Volume    High       Low", L::kWinCim},
      {0, "  Ticker   Volume", L::kWinCim},     // two blanks still leave "Ticker" in 8 characters
      {0, "\t   Ticker", L::kBasicQuotes},      // only the first 8 characters are examined
      {0, "'Ticker'", L::kWinCim},              // the copy loses its quotes
      {0, "'Ticker Volume'", L::kBasicQuotes},  // 'Ticker loses its last character too
      {0, "ticker volume", L::kBasicQuotes},    // case-sensitive
      {0, "Tick", L::kBasicQuotes},
      {0, "Subject: Quotes", L::kNavcis},
      {0, "  Subject:", L::kBasicQuotes},
      {0, "Subject Quotes", L::kBasicQuotes},  // the colon is part of the word
      {0, "SUBJECT: Quotes", L::kBasicQuotes},
      {0, "Issue: fiiix,ftifx", L::kBasicQuotes},
      {0, "2,\"HRB\",09367110 ,930413,930414,\"D\"", L::kBasicQuotes},  // without HistFlg
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseCompuServeLayout(c.hist_flg, c.first_line), c.layout)
        << "[" << c.first_line << "] HistFlg " << c.hist_flg;
  }
}

// Runs the reader on an input with the price lines going to the window
// (default columns: symbol, close, date, type, volume; BegDate 03/15/96).
struct ReaderRun {
  // 0 when the input had lines, even if none gave a price, and -1 when it had none.
  std::int16_t result;
  std::string window;
};

ReaderRun ReadInput(const std::string& input, std::int16_t hist_flg = 0, std::int8_t volume_div = 0) {
  test::TestConversion t;
  t.conv.params.HistFlg = hist_flg;
  t.conv.params.VolumeDiv = volume_div;
  t.conv.params.BegDate = "03/15/96";
  // The record is reset before reading so that no field starts with a leftover value.
  ResetPriceRecord(t.conv.price);
  t.conv.download.file.OpenMemory(input.data(), input.size());
  // The order inside the braces counts: C++ evaluates a braced list from left to right, so the
  // reader has finished before the window's text is taken.
  return {ReadInRun<ReadCompuServeFile>(t.conv).code(), t.console.text()};
}

// The third input has a good quote after byte 26. It must give the same result as an empty one,
// which shows that nothing behind that byte is read.
TEST(CompuServe, InputWithoutLinesWritesNothing) {
  // Trailing control characters go, so a line of a tab is empty; byte 26 ends the file.
  for (const std::string input : {"", "\r\n\r\n\t\r\n", "\x1a\"CPL\",2284,32.500,32.250,32.250"}) {
    ReaderRun run = ReadInput(input);
    EXPECT_EQ(run.result, -1) << "[" << input << "]";
    EXPECT_EQ(run.window, "") << "[" << input << "]";
  }
}

// A quote line of the BASICQUOTES capture in its fixed columns (last at most 9 characters).
std::string BasicQuote(const std::string& name, const std::string& last, const std::string& note = "") {
  std::string line = name;
  // Pads the name to 25 columns, and would also cut a longer one, so that the numbers always start
  // in the same column.
  line.resize(25, ' ');
  line += "     100    10.000     9.000";
  // The subtraction is unsigned: a price of ten characters would wrap to a huge count and make
  // append throw. A price of six characters gets three blanks.
  line.append(9 - last.size(), ' ');
  line += last + "   0.000   3/14" + note + "\r\n";
  return line;
}

// A block is an Issue: line with a list of symbols, followed by quote lines that are matched to
// them by position, not by name. A symbol that is refused must therefore still use up its quote
// line, or every later price would go to the wrong security. In the first case the empty line is
// not the one dropped: the Issue: line after it is, so BB is lost.
TEST(CompuServe, BasicQuotesBlocks) {
  struct Case {
    const char* what;
    std::string input;
    std::string expected;
  } cases[] = {
      {"the line after a block's last quote is dropped, even the next Issue: line",
       "Issue: aa\r\n" + BasicQuote("A CORP", " 9.500") + "\r\nIssue: bb\r\n" +
           BasicQuote("B CORP", " 9.250"),
       "\"AA\",9.5000,\"03/14/96\",\"PRC\",100\n"},
      {"a prompt after the quotes is the dropped line, so the next block is read",
       "Issue: aa\r\n" + BasicQuote("A CORP", " 9.500") + "Enter choice !\r\nIssue: bb\r\n" +
           BasicQuote("B CORP", " 9.250"),
       "\"AA\",9.5000,\"03/14/96\",\"PRC\",100\n\"BB\",9.2500,\"03/14/96\",\"PRC\",100\n"},
      {"a symbol that does not begin with a letter uses up its quote line",
       "Issue: 1x,bb\r\n" + BasicQuote("ONE X", " 9.500") + BasicQuote("B CORP", " 9.250"),
       "\"BB\",9.2500,\"03/14/96\",\"PRC\",100\n"},
      {"an empty entry ends the symbol list",
       "Issue: aa,,bb\r\n" + BasicQuote("A CORP", " 9.500") + BasicQuote("B CORP", " 9.250"),
       "\"AA\",9.5000,\"03/14/96\",\"PRC\",100\n"},
      {"Issue: must stand at the start of the line, in that case",
       " Issue: aa\r\n" + BasicQuote("A CORP", " 9.500") + "ISSUE: bb\r\n" + BasicQuote("B CORP", " 9.250"),
       ""},
      {"unavailable or not found, in any case, writes nothing and uses up its symbol",
       "Issue: aa,bb,cc\r\n" + BasicQuote("A CORP", "9.500", "  (quote unavailable)") +
           BasicQuote("B CORP", "9.250", "  Not Found") + BasicQuote("C CORP", "9.125"),
       "\"CC\",9.1250,\"03/14/96\",\"PRC\",100\n"},
  };
  for (const Case& c : cases) {
    ReaderRun run = ReadInput(c.input);
    EXPECT_EQ(run.result, 0) << c.what;
    EXPECT_EQ(run.window, c.expected) << c.what;
  }
}

TEST(CompuServe, BasicQuotesKeepAtMost49Symbols) {
  // 52 symbols s01..s52 and a quote line for each, closing at 1 to 52: the
  // first 49 are paired by position, the 50th quote line ends the block and
  // the rest are never paired with a wrong symbol. A later block still reads.
  std::string input = "Issue: ";
  // Numbers are padded to two digits, so the symbols run from s01 to s52. Each closes at its own
  // number, so a price paired with the wrong symbol would show at once in the output.
  for (int i = 1; i <= 52; ++i)
    input += (i > 1 ? "," : "") + std::string(i < 10 ? "s0" : "s") + std::to_string(i);
  input += "\r\n";
  std::string expected;
  for (int i = 1; i <= 52; ++i) {
    input += BasicQuote("FUND " + std::to_string(i), std::to_string(i) + ".000");
    // Only the first 49 are expected. Quote 50 is the line dropped after the block, and 51 and 52
    // arrive with no block open, so they write nothing.
    if (i <= 49) {
      expected += "\"" + std::string(i < 10 ? "S0" : "S") + std::to_string(i) + "\"," + std::to_string(i) +
                  ".0000,\"03/14/96\",\"PRC\",100\n";
    }
  }
  // Proves that the reader recovers from the overlong list: it finds this Issue: line and pairs
  // its one symbol afresh.
  input += "Issue: zz\r\n" + BasicQuote("Z CORP", " 7.125");
  expected += "\"ZZ\",7.1250,\"03/14/96\",\"PRC\",100\n";
  ReaderRun run = ReadInput(input);
  EXPECT_EQ(run.window, expected);
}

// The heading selects WinCIM or NAVCIS, and the same kinds of line are then tried under each. The
// date in the output tells how the last column was read: 3/14 gives 03/14/96, while 16:01:22,
// although eight characters long like 19930319, falls back to BegDate and gives 03/15/96. A colon
// in the symbol is where the two layouts differ.
TEST(CompuServe, QuoteTables) {
  const std::string wincim_heading = " Ticker   Volume    High       Low      Last    Change   Update\r\n";
  const std::string navcis_heading = "Subject: Quotes\r\n";
  struct Case {
    const char* what;
    std::string input;
    std::string expected;
  } cases[] = {
      {"a time with seconds is not taken for a compact date",
       wincim_heading + " ccbf        58    50.500    49.750    50.500    +0.750   16:01:22\r\n",
       "\"CCBF\",50.5000,\"03/15/96\",\"PRC\",58\n"},
      {"a line holding *** is skipped",
       wincim_heading + " ccbf        58    50.500    49.750    50.500    ***      3/14\r\n"
                        " cpl        823    36.750    36.500    36.625    -0.125   3/14\r\n",
       "\"CPL\",36.6250,\"03/14/96\",\"PRC\",823\n"},
      {"a line holding a rule is skipped wherever the rule stands",
       wincim_heading + " ccbf        58    50.500    49.750    50.500  --------  3/14\r\n", ""},
      {"a NAVCIS symbol with a colon is skipped",
       navcis_heading + "ab:c          58    50.500       49.750      50.500       +0.750  3/14\r\n", ""},
      {"a WinCIM symbol may hold a colon",
       wincim_heading + "ab:c         58    50.500    49.750    50.500    +0.750   3/14\r\n",
       "\"AB:C\",50.5000,\"03/14/96\",\"PRC\",58\n"},
  };
  for (const Case& c : cases) {
    ReaderRun run = ReadInput(c.input);
    EXPECT_EQ(run.result, 0) << c.what;
    EXPECT_EQ(run.window, c.expected) << c.what;
  }
}

// The same quote in three layouts should follow one rule. Division drops the remainder, so 21854
// by 100 is 218 and by 10 is 2185, while zero and negative divisors leave the volume as it is.
TEST(CompuServe, QuoteVolumeDividedOnlyByAPositiveDivisor) {
  const std::string wincim =
      " Ticker   Volume    High       Low      Last    Change   Update\r\n"
      " t        21854    64.750    63.250    64.750    +1.000   4:01\r\n";
  const std::string navcis =
      "Subject: Quotes\r\n"
      "t         21854    64.750       63.250      64.750       +1.000  4:01\r\n";
  const std::string basic =
      "Issue: t\r\n"
      "AMER TEL & TELEG CO COM    21854     64.750    63.250   64.750   1.000   4:01\r\n";
  struct Case {
    const char* layout;
    std::string input;
    std::int8_t volume_div;
    const char* volume;
  } cases[] = {
      {"WinCIM", wincim, 0, "21854"},     {"WinCIM", wincim, 7, "3122"},
      {"NAVCIS", navcis, 100, "218"},     {"NAVCIS", navcis, -3, "21854"},
      {"BASICQUOTES", basic, 10, "2185"}, {"BASICQUOTES", basic, -1, "21854"},
  };
  for (const Case& c : cases) {
    ReaderRun run = ReadInput(c.input, 0, c.volume_div);
    // The divisor is widened to int for the message because an 8-bit integer would be streamed as
    // a character.
    EXPECT_EQ(run.window, "\"T\",64.7500,\"03/15/96\",\"PRC\"," + std::string(c.volume) + "\n")
        << c.layout << " VolumeDiv " << int{c.volume_div};
  }
}

// A header gives the number of price lines that follow, kept in 16 signed bits: 65538 becomes 2,
// and 65535 becomes -1, so no lines are read and the next line is taken as a header. A wrong count
// would shift everything after it, which is why several cases put a second block behind the first.
// In the last case a divisor of 10 turns 353 into 35 and 3648 into 364.
TEST(CompuServe, HistoricalBlocks) {
  struct Case {
    const char* what;
    std::string input;
    std::int8_t volume_div;
    std::string expected;
  } cases[] = {
      {"the count is taken from its low 16 bits",
       "65538,\"HRB\",09367110 ,930413,930414,\"D\"\r\n930413,3648,35.125,34.375,34.375\r\n"
       "930414,2429,34.750,34.250,34.625\r\n1,\"T\",00195710 ,930426,930426,\"D\"\r\n"
       "930426,21854,64.750,63.250,64.750\r\n",
       0,
       "\"HRB\",34.3750,\"04/13/93\",\"PRC\",3648\n\"HRB\",34.6250,\"04/14/93\",\"PRC\",2429\n"
       "\"T\",64.7500,\"04/26/93\",\"PRC\",21854\n"},
      {"a count that is negative in 16 bits reads no price lines",
       "65535,\"HRB\",09367110 ,930413,930414,\"D\"\r\n1,\"T\",00195710 ,930426,930426,\"d\"\r\n"
       "930426,21854,64.750,63.250,64.750\r\n",
       0, "\"T\",64.7500,\"04/26/93\",\"PRC\",21854\n"},
      {"monthly volume is cumulative and written as 0",
       "1,\"T\",00195710 ,930401,930430,\"M\"\r\n930430,21854,64.750,63.250,64.750\r\n", 0,
       "\"T\",64.7500,\"04/30/93\",\"PRC\",0\n"},
      {"daily volume is divided by a positive divisor only",
       "2,\"T\",00195710 ,930426,930427,\"D\"\r\n930426,21854,64.750,63.250,64.750\r\n"
       "930427,21854,64.750,63.250,64.750\r\n",
       -100, "\"T\",64.7500,\"04/26/93\",\"PRC\",21854\n\"T\",64.7500,\"04/27/93\",\"PRC\",21854\n"},
      {"a two-field header that is not a count and a date keeps the multi-date reading",
       "1,\"HRB\"\r\n930413,3648,35.125,34.375,34.375\r\n", 0, "\"HRB\",34.3750,\"04/13/93\",\"PRC\",0\n"},
      {"single-date blocks: each line's symbol, the header's date; mixed with a multi-date block",
       "2,930315\r\n\"FIIIX\",0,12.110,12.110,12.110\r\n\"ccbf\",353,37.750,37.250,37.750\r\n"
       "1,\"HRB\",09367110 ,930413,930413,\"D\"\r\n930413,3648,35.125,34.375,34.375\r\n",
       10,
       "\"FIIIX\",12.1100,\"03/15/93\",\"PRC\",0\n\"CCBF\",37.7500,\"03/15/93\",\"PRC\",35\n"
       "\"HRB\",34.3750,\"04/13/93\",\"PRC\",364\n"},
  };
  for (const Case& c : cases) {
    // HistFlg is 1 here, since without it a history header would be taken for BASICQUOTES text.
    ReaderRun run = ReadInput(c.input, 1, c.volume_div);
    EXPECT_EQ(run.result, 0) << c.what;
    EXPECT_EQ(run.window, c.expected) << c.what;
  }
}

// These are the records as the reader delivers them, before a run formats them: ccbf keeps its
// small letters here, though a run writes it in capitals. After the date come close, high, low and
// volume, so the order differs from the input, where volume stands first. The weekly block shows
// its volumes of 500 and 600 replaced by 0.
TEST(CompuServe, ReadFromAString) {
  using Prices = std::vector<std::string>;
  struct Case {
    std::int16_t hist_flg;
    std::string input;
    Prices prices;
  } cases[] = {
      {0, "", {}},
      {0,
       "\"CPL\",2284,32.500,32.250,32.250,.125,19930319\n\"ccbf\",100,10,9,9.5,0,19930319\n",
       {"CPL 03/19/93 32.25 32.5 32.25 2284 14", "ccbf 03/19/93 9.5 10 9 100 14"}},
      // A multi-date history block: the count, the symbol, and weekly prices without volume.
      {1,
       "2,\"HRB\",09367110 ,930413,930414,\"W\"\n930413,500,38.5,38,38.25\n930414,600,39,38.5,38.75\n",
       {"HRB 04/13/93 38.25 38.5 38 0 6", "HRB 04/14/93 38.75 39 38.5 0 6"}},
  };
  for (const Case& c : cases) {
    // A new reading for each case, so that its prices start empty and BegDate and HistFlg are set
    // before Read.
    test::StringReading reading(c.input);
    reading.params.HistFlg = c.hist_flg;
    reading.params.BegDate = "03/15/96";
    static_cast<void>(reading.Read(ReadCompuServeFile));
    EXPECT_EQ(reading.prices, c.prices) << c.input;
  }
}

// Two complete quotes are supplied, so a reader that carried on after the failed write would still
// have one to deliver.
TEST(CompuServe, AFailedWriteEndsTheReading) {
  test::ExpectFailedWriteEndsReading(
      ReadCompuServeFile, "\"CPL\",2284,32.500,32.250,32.250,.125,19930319\n\"GE\",1,2,1,1,0,19930319\n",
      "03/15/96");
}

}  // namespace
}  // namespace qrfx
