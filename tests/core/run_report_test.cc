#include "core/run_report.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace qrfx {
namespace {

const std::string kBorder = "+" + std::string(76, '-') + "+\n";
std::string Framed(const std::string& text) {
  return "|" + text + std::string(text.size() < 76 ? 76 - text.size() : 0, ' ') + "|\n";
}

TEST(RunReport, BoxLines) {
  test::TestConversion t;
  FormatBoxLine(t.conv, 0, 0, 78, '|', '|', "Conversion complete.", ' ', false);
  FormatBoxLine(t.conv, 0, 0, 78, '|', '|', std::string(37, 'x').c_str(), ' ', true);
  FormatBoxLine(t.conv, 0, 0, 78, '|', '|', "", ' ', true);
  FormatBoxLine(t.conv, 0, 0, 78, '+', '+', nullptr, '-', false);
  FormatBoxLine(t.conv, 2, 3, 10, '[', ']', "ab", ' ', false);
  FormatBoxLine(t.conv, 0, 0, 78, '|', '|', std::string(80, 'y').c_str(), ' ', false);
  EXPECT_EQ(t.console.text(), Framed("Conversion complete.") + "|" + std::string(19, ' ') +
                                  std::string(37, 'x') + std::string(20, ' ') + "|\n" + "|" +
                                  std::string(76, ' ') + "|\n" + kBorder + "  [   ab   ]\n" + "|" +
                                  std::string(80, 'y') + "|\n");
}

TEST(RunReport, Banner) {
  test::TestConversion t;
  PrintBanner(t.conv);
  std::string product = "Tarvelle Conversion Filter Version 3.0";
  std::string blank = "|" + std::string(76, ' ') + "|\n";
  EXPECT_EQ(t.console.text(), "\n" + kBorder + "|" + std::string(19, ' ') + product + std::string(19, ' ') +
                                  "|\n" + blank + blank + blank + kBorder + "\n");
}

TEST(RunReport, Errors) {
  struct Case {
    std::int16_t kind;
    std::string name;
    std::int16_t line;
    std::int16_t result;
    std::string message;
    std::int16_t status;
  } cases[] = {
      {1, "Output Data", -1, 1, "Invalid/Undefined Parameter:Output Data", 1},
      {2, "C:\\DATA\\IN.TXT", 0, 2, "Can't Process File:C:\\DATA\\IN.TXT", 2},
      {2, std::string(40, 'a'), -1, 2, "Can't Process File:" + std::string(40, 'a'), 2},
      {2, std::string(41, 'b'), -1, 2, "Can't Process File:" + std::string(40, 'b'), 2},
      {2, "BASENAME", 7, 0, "Error in File:BASENAME (Line 7)", 0},
  };
  for (const Case& c : cases) {
    test::TestConversion t;
    EXPECT_EQ(ReportError(t.conv, c.kind, c.name, c.line), c.result);
    EXPECT_EQ(t.console.text(), "\n" + kBorder + Framed(c.message) + kBorder + "\n");
    EXPECT_EQ(t.conv.report.StatusCode, c.status);
    if (c.status != 0) {
      EXPECT_EQ(t.conv.report.StatusMessage.view(), c.message);
    }
  }
  test::TestConversion t;
  EXPECT_EQ(ReportError(t.conv, 3, "x", -1), 0);
  EXPECT_EQ(t.console.text(), "");
}

TEST(RunReport, ProgressAndFinish) {
  test::TestConversion t;
  t.conv.params.Service = "PRODIGY";
  ShowProgress(t.conv, 1);
  ShowProgress(t.conv, -1);
  t.conv.price.Symbol = "CPL";
  ShowProgress(t.conv, 0);  // output to the window: nothing
  t.conv.params.OutputData = "OUT.TXT";
  ShowProgress(t.conv, 0);
  ShowProgress(t.conv, 0);
  t.conv.price.Symbol = "CCBF";
  ShowProgress(t.conv, 0);
  EXPECT_EQ(t.console.text(), "Converting file for: PRODIGY\nProcessing: CPL\nProcessing: CCBF\n");

  t.console.ClearText();
  test::WriteFile(t.Path("OUT.TXT"), "x");
  t.conv.params.OutputData = t.Path("OUT.TXT");
  t.conv.StatusFileName = t.Path("STATUS.TXT");
  FinishRun(t.conv);
  EXPECT_EQ(test::ReadFile(t.Path("STATUS.TXT")), "0 No errors.\r\n");
  std::string out_line = "Output data is in " + t.Path("OUT.TXT") + ".";
  EXPECT_EQ(t.console.text(),
            "\n" + kBorder + Framed("Conversion complete.") + Framed(out_line) + kBorder + "\n");

  // An output that is not a regular file is not named.
  t.console.ClearText();
  t.conv.params.OutputData = t.dir.path();
  FinishRun(t.conv);
  EXPECT_EQ(t.console.text().find("Output data"), std::string::npos);
}

}  // namespace
}  // namespace qrfx
