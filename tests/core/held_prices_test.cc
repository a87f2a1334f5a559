// What an update run takes as held: the newest date and time of each
// security, read from lines in the run's form, whatever its date format,
// quoting, separator and columns.

#include "core/held_prices.h"

#include <gtest/gtest.h>

#include <string>

namespace qrfx {
namespace {

// Builds a form from the three settings that the cases vary; anything else keeps the defaults of
// OutputForm.
OutputForm Form(DateFormat date, char separator = ',', bool quote = false) {
  OutputForm form;
  form.date = date;
  form.separator = separator;
  form.quote = quote;
  return form;
}

constexpr ColumnList kSymbolDateClose{kSymbolColumn, kDateColumn, kCloseColumn};
// With a time column, prices of one day are ordered by time too: 10:05:00 is later than a held
// 10:00:00, while a blank time counts as held once the day has bars.
constexpr ColumnList kWithTime{kSymbolColumn, kDateColumn, kTimeColumn, kCloseColumn};

struct Case {
  const char* what;
  OutputForm form;
  ColumnList columns;
  const char* held;  // the target's text
  const char* line;  // a new price's line
  // True when the line's date and time are not later than the newest one held for its security.
  bool holds;
};

TEST(HeldPrices, ComparesEachSecuritysNewestDateAndTime) {
  // Dates must be compared by value, not as text: 12/31/2009 sorts after 01/01/2010 as text, and
  // year 99 after year 00. The first case lists its newest date before an older one, so taking the
  // last line read would not do.
  const Case cases[] = {
      {"an ISO date before the newest", Form(DateFormat::kIso), kSymbolDateClose,
       "Symbol,Date,Close\r\nA,2010-01-05,1.0\r\nA,2010-01-04,1.0\r\n", "A,2010-01-04,2.0", true},
      {"the newest date itself", Form(DateFormat::kIso), kSymbolDateClose, "A,2010-01-05,1.0\n",
       "A,2010-01-05,2.0", true},
      {"a later date", Form(DateFormat::kIso), kSymbolDateClose, "A,2010-01-05,1.0\n", "A,2010-01-06,1.0",
       false},
      {"another security", Form(DateFormat::kIso), kSymbolDateClose, "A,2010-01-05,1.0\n", "B,2010-01-01,1.0",
       false},
      {"years compared before months", Form(DateFormat::kMonthDayYear4), kSymbolDateClose,
       "A,12/31/2009,1.0\n", "A,01/01/2010,1.0", false},
      {"two-digit years across the century", Form(DateFormat::kMonthDayYear2, ',', true), kSymbolDateClose,
       "\"A\",\"12/31/99\",1.0\r\n", "\"A\",\"01/03/00\",1.0", false},
      {"day first", Form(DateFormat::kDayMonthYear4, ';'), kSymbolDateClose, "A;02.01.2010;1,5\n",
       "A;01.02.2010;1,5", false},
      {"compact dates", Form(DateFormat::kCompact, '\t'), kSymbolDateClose, "A\t20100105\t1\n",
       "A\t20100104\t1", true},
      {"a quoted symbol holding the separator", Form(DateFormat::kIso, ',', true), kSymbolDateClose,
       "\"A,B\",\"2010-01-05\",1\n", "\"A,B\",\"2010-01-05\",1", true},
      {"a later bar of the same day", Form(DateFormat::kIso), kWithTime, "A,2010-01-05,10:00:00,1\n",
       "A,2010-01-05,10:05:00,1", false},
      {"an earlier bar of the same day", Form(DateFormat::kIso), kWithTime, "A,2010-01-05,10:00:00,1\n",
       "A,2010-01-05,09:55:00,1", true},
      {"a daily price after the day's bars", Form(DateFormat::kIso), kWithTime, "A,2010-01-05,10:00:00,1\n",
       "A,2010-01-05,,1", true},
      {"no symbol column: one security", Form(DateFormat::kIso), ColumnList{kDateColumn, kCloseColumn},
       "Date,Close\n2010-01-05,1\n", "2010-01-06,1", false},
      {"a header is no price", Form(DateFormat::kIso), kSymbolDateClose, "Symbol,Date,Close\n",
       "Symbol,Date,Close", false},
      {"a last line without its line end", Form(DateFormat::kIso), kSymbolDateClose, "A,2010-01-05,1",
       "A,2010-01-05,1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldPrices held(c.form, c.columns);
    // Each case gets a fresh object, so nothing held carries over; Read() has to come before
    // Holds(), which compares with what was read.
    held.Read(c.held);
    EXPECT_EQ(held.Holds(c.line), c.holds);
  }
}

TEST(HeldPrices, ReadsNothingWhereNoFileIsAndRefusesAFolder) {
  std::string bytes = "left over";
  // A missing file is a success with nothing held, as before a first run. The bytes start out
  // filled to show that they are cleared.
  EXPECT_TRUE(ReadHeldFile("/nonexistent-qrfx-folder/out.csv", bytes));
  EXPECT_EQ(bytes, "");
  // A folder exists but cannot be read as a file, so this is reported as a failure and not taken
  // for an empty target.
  EXPECT_FALSE(ReadHeldFile("/", bytes));
}

}  // namespace
}  // namespace qrfx
