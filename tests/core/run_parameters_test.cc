/*
 * Feeds short parameter texts to ParseParameterFile and checks the run settings, notes and status
 * that come out. The fixture's Parse stores the text as the parameter file of one shared
 * conversion and hands back that conversion's params. Each parse starts again from the defaults,
 * so a test can try many texts in a row, but a reference kept from an earlier Parse then shows the
 * newer values. A derived fixture looks at the notes about keys and column names that were not
 * applied.
 */
#include "core/run_parameters.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/parameter_file.h"
#include "test_support.h"

namespace qrfx {
namespace {

using Fmt = std::array<std::int16_t, kMaxOutputColumns>;

class ParameterFileTest : public ::testing::Test {
 protected:
  test::TestConversion t;
  // Returns a reference into t.conv, not a copy. The check is an EXPECT because gtest's ASSERT
  // macros need a function that returns void, so a failed parse is recorded and the test goes on.
  RunParameters& Parse(const std::string& text) {
    t.SetParameterFile(text);
    EXPECT_TRUE(ParseParameterFile(t.conv).ok());
    return t.conv.params;
  }
};

TEST_F(ParameterFileTest, DefaultsAndComments) {
  RunParameters& p = Parse("; comment\n# another\n");
  EXPECT_TRUE(p.Service.empty());
  // The numbers are column codes, which ColumnLists ties to names: here Symbol, Close, Date, Type
  // and Volume. The first 0 ends the list.
  EXPECT_EQ(p.OutputFmt, (Fmt{1, 5, 2, 3, 9, 0, 0, 0, 0}));
  EXPECT_EQ(p.HistFlg, 0);
  EXPECT_EQ(p.Frequency, 'D');
  EXPECT_EQ(p.VolumeDiv, 0);
  // A comment line that holds a key=value is still only a comment.
  EXPECT_EQ(Parse("#Service=AOL\n").Service.view(), "");
  EXPECT_EQ(Parse(";Service=AOL\nService=GENIE\n#Service=DELPHI\n").Service.view(), "GENIE");
  // A comment character after a blank does not make a comment.
  EXPECT_EQ(Parse(" ;Service=AOL\n").Service.view(), "");
  EXPECT_EQ(Parse(" Service=AOL ;x\n").Service.view(), "AOL ;X");
}

TEST_F(ParameterFileTest, KeysAliasesAndValues) {
  RunParameters& p = Parse(
      "service = \"prodigy\"\n"
      "DIRECTORY='c:\\tc2000'\n"
      "ticker=ticks.txt\n"
      "Downloaded=quotes/prodigy.csv\n"
      "Output=A=B.TXT\r\n"
      "BegDate=3/1/96\n"
      "EndDate= 03/15/96 \n"
      "Frequency=weekly\n"
      "VolumeDiv=200\n"
      "unknown=1\n"
      "no equals sign\n");
  EXPECT_EQ(p.Service.view(), "PRODIGY");
  EXPECT_EQ(p.ServiceDir.view(), "C:\\TC2000");
  EXPECT_EQ(p.TickData.view(), "TICKS.TXT");
  EXPECT_EQ(p.DnldData.view(), "QUOTES/PRODIGY.CSV");
  EXPECT_EQ(p.DnldData.written(), "quotes/prodigy.csv");
  // Only the first equals sign splits the line, and the carriage return before the line feed does
  // not reach the value.
  EXPECT_EQ(p.OutputData.view(), "A=B.TXT");
  EXPECT_EQ(p.BegDate.view(), "3/1/96");
  EXPECT_EQ(p.EndDate.view(), "03/15/96");
  EXPECT_EQ(p.Frequency, 'W');
  // The divisor wraps as a signed 8-bit number: 200 - 256 = -56, and 256 below becomes 0.
  EXPECT_EQ(p.VolumeDiv, -56);

  EXPECT_EQ(Parse("VolumeDiv=256\n").VolumeDiv, 0);
  EXPECT_EQ(Parse("VolumeDiv=100\n").VolumeDiv, 100);
  // An empty value is applied as well: it clears the letter and does not bring back the default D.
  EXPECT_EQ(Parse("Frequency=\n").Frequency, '\0');
  EXPECT_EQ(Parse("Frequency=m\n").Frequency, 'M');
  EXPECT_EQ(Parse("Service=AOL\nService\n").Service.view(), "");      // a key alone empties it
  EXPECT_EQ(Parse("Input=x\nInputData=y\n").OutputData.view(), "Y");  // later lines win
}

// Range=Current does not clear a 1 that an earlier line set, but HistFlg=0 does. HistFlg keeps the
// low 16 bits as a signed number: 65537 - 65536 = 1, and 40000 - 65536 = -25536.
TEST_F(ParameterFileTest, HistFlgAndRange) {
  struct Case {
    const char* text;
    std::int16_t hist;
  } cases[] = {
      {"HistFlg=1\n", 1},
      {"HistFlg=true\n", 0},
      {"HistFlg=-1\n", 0},
      {"Range=Historical\n", 1},
      {"Range=Historical\nRange=Current\n", 1},
      {"Range=h\nHistFlg=0\n", 0},
      {"HistFlg=65537\n", 1},
      {"HistFlg=40000\n", -25536},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text).HistFlg, c.hist) << c.text;
}

// Names map to codes without regard to case; Price and Last share code 5 with Close. The first
// unknown or empty name ends the list, so a bad first name leaves no column at all. Twelve names
// give only nine codes because the array is then full.
TEST_F(ParameterFileTest, ColumnLists) {
  struct Case {
    const char* value;
    Fmt fmt;
  } cases[] = {
      {"Symbol,Date,Close", {1, 2, 5}},
      {"Last , VOL", {5, 9}},
      {"Symbol,Bid,Close", {1}},
      {"Symbol,,Close", {1}},
      {"", {}},
      {"Bid,Symbol", {}},
      {"symbol,date,type,open,close,change,high,low,volume,price,last,vol", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"Close,Close", {5, 5}},
      {"Price,\"Change\"", {5, 6}},
      {"\"Price\",'Change'", {}},  // the whole value loses its first and last character first
      {"Time,OpenInt,Period,Currency,Namespace", {10, 11, 12, 13, 14}},
      // Each name is cut to 20 characters before it is trimmed.
      {"Close,                   Open", {5}},
      {"Close,                Open", {5, 4}},
  };
  // The columns are the entries up to the first 0.
  auto columns = [](Fmt fmt) {
    // Entries behind the first 0 do not belong to the list, so they are zeroed before the
    // comparison. With all nine in use, find returns the end and the fill does nothing.
    auto end = std::find(fmt.begin(), fmt.end(), 0);
    std::fill(end, fmt.end(), 0);
    return fmt;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(columns(Parse(std::string("OutputFmt=") + c.value + "\n").OutputFmt), c.fmt) << c.value;
    EXPECT_EQ(columns(Parse(std::string("InputFmt=") + c.value + "\n").OutputFmt), c.fmt) << c.value;
  }
}

TEST_F(ParameterFileTest, ColumnListLeavesTheReadersFieldTableAlone) {
  t.conv.fields.ConfigureFixed({{kPrice, 3, 9}});
  Parse("OutputFmt=Symbol,Close\n");
  EXPECT_FALSE(t.conv.fields.CommaSeparated);
  EXPECT_EQ(t.conv.fields.FieldCount, 1);
  EXPECT_EQ(t.conv.fields.Kind[0], kPrice);
}

TEST_F(ParameterFileTest, OutputStyleSetsTheFormAndLaterKeysRefineIt) {
  // The order of these lines matters: the style sets the whole form, so the YYYYMMDD before it is
  // lost, while the separator after it stands.
  RunParameters& p = Parse("DateFormat=YYYYMMDD\nOutputStyle=csv\nSeparator=SEMICOLON\nCurrency=eur\n");
  EXPECT_EQ(p.OutputStyle.view(), "CSV");
  EXPECT_EQ(p.form.date, DateFormat::kIso) << "a key before the style is overridden";
  EXPECT_EQ(p.form.separator, ';');
  EXPECT_TRUE(p.form.header);
  EXPECT_FALSE(p.form.quote);
  EXPECT_EQ(p.OutputFmt, (Fmt{1, 2, 4, 7, 8, 5, 9}));
  EXPECT_EQ(p.Currency.view(), "EUR");
  EXPECT_EQ(OutputParameterFault(p), nullptr);

  p = Parse("OutputStyle=GNUCASH\n");
  EXPECT_EQ(p.Namespace.view(), "NYSE");
  // The empty style puts back the default form and columns but leaves Namespace alone, so FUND
  // survives.
  p = Parse("OutputStyle=GNUCASH\nNamespace=FUND\nOutputStyle=\n");
  EXPECT_EQ(p.Namespace.view(), "FUND");
  EXPECT_TRUE(p.form == OutputForm{}) << "an empty style is the default shape";
  EXPECT_EQ(p.OutputFmt, (Fmt{1, 5, 2, 3, 9}));
}

TEST_F(ParameterFileTest, RefusedOutputValuesAreNamed) {
  struct Case {
    const char* text;
    const char* fault;
  } cases[] = {
      {"DateFormat=ISO\n", "DateFormat"},
      {"Header=perhaps\n", "Header"},
      {"Separator=|\n", "Separator"},
      {"Quote=single\n", "Quote"},
      {"LineEnd=CR\n", "LineEnd"},
      {"OutputStyle=EXCEL\nDateFormat=ISO\n", "OutputStyle"},  // the first one is named
      {"OutputStyle=SQLITE\n", "Output Data"},                 // a database needs a file
      {"OutputStyle=SQLITE\nOutputData=prices.db\n", nullptr},
      {"OutputData=prices.db\nDateFormat=DD.MM.YYYY\n", nullptr},
  };
  for (const Case& c : cases) {
    const char* fault = OutputParameterFault(Parse(c.text));
    EXPECT_STREQ(fault, c.fault) << c.text;
  }
}

TEST_F(ParameterFileTest, CommandLineSettingsOverrideTheFile) {
  // Settings are applied after the file and in their own order, so the second Service wins over
  // the first and over PRODIGY. Blanks around a key and quotes around a value are dropped.
  t.conv.settings = {{"Service", "metastock"},
                     {" OutputStyle ", "\"CSV\""},
                     {"service", "telechart"},
                     {"DateFromat", "YYYYMMDD"},
                     {"Header", "sometimes"}};
  RunParameters& p = Parse("Service=PRODIGY\nDnldData=x.csv\nOutputStyle=LEDGER\n");
  EXPECT_EQ(p.Service.view(), "TELECHART");
  ASSERT_EQ(t.conv.report.notes.size(), 2u);
  EXPECT_EQ(
      t.conv.report.notes[0],
      "--set: unknown key \"DateFromat\" (the nearest known key is DateFormat); the setting is ignored");
  EXPECT_EQ(t.conv.report.notes[1], "--set: Header: \"sometimes\" is not a value it takes (YES, NO)");
  EXPECT_STREQ(OutputParameterFault(p), "Header");
  // Drops the misspelt key and the refused value before the parse further down. The checks on p
  // that come first still read the earlier parse.
  t.conv.settings.resize(3);
  t.conv.report.notes.clear();
  EXPECT_EQ(p.DnldData.view(), "X.CSV");
  EXPECT_EQ(p.OutputStyle.view(), "CSV");

  // With settings and no file name, no file is read.
  t.conv.ParameterFileName.clear();
  EXPECT_TRUE(ParseParameterFile(t.conv).ok());
  EXPECT_EQ(t.conv.params.Service.view(), "TELECHART");
  EXPECT_TRUE(t.conv.params.DnldData.empty());
  EXPECT_EQ(t.console.text(), "");
  t.conv.settings.clear();
  EXPECT_TRUE(ParseParameterFile(t.conv).is(kFileError)) << "without either, the missing file is reported";
}

TEST_F(ParameterFileTest, OverlongValuesAreCut) {
  std::string longer(300, 'x');
  RunParameters& p =
      Parse("Service=" + longer + "\nBegDate=" + longer + "\nDnldData=" + longer + "\nEndDate=01/02/03\n");
  // A 300-character line is read as two lines: the tail is a key of its own and ignored.
  EXPECT_EQ(p.Service.size(), 63u);
  EXPECT_EQ(p.BegDate.size(), 11u);
  EXPECT_EQ(p.DnldData.size(), 244u);
  // Shows that the leftover of an overlong line does not swallow the line after it.
  EXPECT_EQ(p.EndDate.view(), "01/02/03");
}

TEST_F(ParameterFileTest, MissingFileIsReported) {
  // With this value in place, the test shows that the settings are reset even when the file cannot
  // be opened, so nothing of an earlier run remains.
  t.conv.params.Service = "LEFTOVER";
  t.conv.ParameterFileName = t.Path("NOPE.PAR");
  EXPECT_TRUE(ParseParameterFile(t.conv).is(kFileError));
  EXPECT_TRUE(t.conv.params.Service.empty());
  EXPECT_NE(t.console.text().find("|Can't Process File:"), std::string::npos);
  EXPECT_EQ(t.conv.report.StatusCode, 2);
}

}  // namespace
}  // namespace qrfx

namespace qrfx {
namespace {

class ParameterNotesTest : public ParameterFileTest {
 protected:
  const std::vector<std::string>& NotesOf(const std::string& text) {
    // Cleared first, so that the list holds only what this parse adds. The result refers to the
    // live list and changes with the next call.
    t.conv.report.notes.clear();
    Parse(text);
    return t.conv.report.notes;
  }
  std::string At(int line) { return "\"" + t.Path("RUN.PAR") + "\" line " + std::to_string(line) + ": "; }
};

TEST_F(ParameterNotesTest, UnknownKeysNamedWithTheirLineAndTheNearestKey) {
  const auto& notes = NotesOf(
      "Service=PRODIGY\n"
      "OutptData=out.csv\n"
      "\n"
      "; a comment\n"
      "dnlddata=q.csv\n"
      "Volume Div=100\n"
      "no equals sign\n" +
      std::string(300, 'k') +
      "=x\n"  // read in two pieces, both on line 8
      "tickdat=t.txt\n");
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_EQ(notes[0],
            At(2) + "unknown key \"OutptData\" (the nearest known key is OutputData); the line is ignored");
  EXPECT_EQ(notes[1],
            At(6) + "unknown key \"Volume Div\" (the nearest known key is VolumeDiv); the line is ignored");
  EXPECT_EQ(notes[2].substr(0, At(7).size()), At(7));
  EXPECT_EQ(notes[3].substr(0, At(8).size()), At(8));
  EXPECT_EQ(notes[4].substr(0, At(8).size()), At(8));
  EXPECT_EQ(notes[5],
            At(9) + "unknown key \"tickdat\" (the nearest known key is TickData); the line is ignored");
  // What the misspelt line meant is not applied.
  EXPECT_TRUE(t.conv.params.OutputData.empty());
  EXPECT_EQ(t.conv.params.DnldData.view(), "Q.CSV");
}

TEST_F(ParameterNotesTest, EveryKnownKeyIsItsOwnNearest) {
  for (const char* key :
       {"Service",    "ServiceDir", "Directory", "TickData", "Ticker",    "DnldData",  "Download",
        "Downloaded", "OutputData", "InputData", "Input",    "Output",    "OutputFmt", "InputFmt",
        "HistFlg",    "Range",      "BegDate",   "EndDate",  "Frequency", "VolumeDiv"}) {
    EXPECT_EQ(NearestParameterKey(key), key);
    // Symbol serves as the value because the two column keys would add a note for a name that is
    // no column.
    EXPECT_TRUE(NotesOf(std::string(key) + "=Symbol\n").empty()) << key << " is applied";
  }
}

// Only the first bad name says that the columns end; a later one such as Ask gets the shorter
// note. A valid name behind a bad one gets none, and neither does a comma at the very end.
TEST_F(ParameterNotesTest, ColumnNamesThatAreNoColumns) {
  struct Case {
    const char* value;
    std::vector<std::string> notes;
  } cases[] = {
      {"Symbol,Date,Close", {}},
      {"Symbol,Bid,Close", {"OutputFmt: \"Bid\" is not a column; the columns end before it"}},
      {"Bid,Ask",
       {"OutputFmt: \"Bid\" is not a column; the columns end before it",
        "OutputFmt: \"Ask\" is not a column"}},
      {"Symbol,,Close", {"OutputFmt: an empty name ends the columns; the names after it are not written"}},
      {"Symbol,Close,", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const std::string& n : c.notes) expected.push_back(At(1) + n);
    EXPECT_EQ(NotesOf(std::string("OutputFmt=") + c.value + "\n"), expected) << c.value;
  }
}

}  // namespace
}  // namespace qrfx
