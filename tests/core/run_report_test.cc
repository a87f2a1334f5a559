/*
 * Checks what a run tells its user through the console, the report's notes and the status file. An
 * error is framed on the console, kept as StatusCode and StatusMessage, and explained in a note
 * that can hold more than the frame. The status file has two steps: ClaimStatusFile removes an old
 * one before the run, and FinishRun writes the new one at the end. When the claim is refused, the
 * later write must leave the file alone.
 */
#include "core/run_report.h"

#include <gtest/gtest.h>

#include "core/parameter_file.h"
#include "platform/current_folder.h"
#include "test_support.h"

namespace qrfx {
namespace {

const std::string kBorder = "+" + std::string(76, '-') + "+\n";
// Pads the text to the 76 characters between the edges. Longer text is not cut, and the size test
// keeps the unsigned subtraction from wrapping around.
std::string Framed(const std::string& text) {
  return "|" + text + std::string(text.size() < 76 ? 76 - text.size() : 0, ' ') + "|\n";
}

TEST(RunReport, BoxLines) {
  test::TestConversion t;
  FormatBoxLine(t.conv, 0, 0, 78, '|', '|', "Conversion complete.", ' ', false);
  // The last argument centres the text, and an odd blank goes to the right: 76 - 37 = 39 blanks,
  // 19 before and 20 after.
  FormatBoxLine(t.conv, 0, 0, 78, '|', '|', std::string(37, 'x').c_str(), ' ', true);
  FormatBoxLine(t.conv, 0, 0, 78, '|', '|', "", ' ', true);
  // Without a text the whole inside is made of the fill character, which gives the border line.
  FormatBoxLine(t.conv, 0, 0, 78, '+', '+', nullptr, '-', false);
  // The numbers are the blanks before the box, the blanks before the text and the full width with
  // both edges. Width 10 leaves 8 inside: 3 blanks, "ab" and 3 blanks of fill.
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

// A name is cut to 40 characters in both the framed message and the status message, so 41 letters
// lose one. The kind of the error is also the status code.
TEST(RunReport, RunErrors) {
  struct Case {
    ReportKind kind;
    std::string name;
    std::string message;
  } cases[] = {
      {kParameterError, "Output Data", "Invalid/Undefined Parameter:Output Data"},
      {kFileError, "C:\\DATA\\IN.TXT", "Can't Process File:C:\\DATA\\IN.TXT"},
      {kFileError, std::string(40, 'a'), "Can't Process File:" + std::string(40, 'a')},
      {kFileError, std::string(41, 'b'), "Can't Process File:" + std::string(40, 'b')},
  };
  for (const Case& c : cases) {
    test::TestConversion t;
    EXPECT_TRUE(ReportRunError(t.conv, c.kind, c.name).is(c.kind));
    EXPECT_EQ(t.console.text(), "\n" + kBorder + Framed(c.message) + kBorder + "\n");
    EXPECT_EQ(t.conv.report.StatusCode, c.kind);
    EXPECT_EQ(t.conv.report.StatusMessage.view(), c.message);
  }
}

// The number shown is held between 1 and 32767, so 0 and -5 become 1 and 40000 becomes 32767. A
// notice is only shown: the status stays at 0 with no message.
TEST(RunReport, FileNoticeLineNumbersAreAtLeastOne) {
  struct Case {
    long line;
    const char* shown;
  } cases[] = {{7, "(Line 7)"}, {0, "(Line 1)"}, {-5, "(Line 1)"}, {40000, "(Line 32767)"}};
  for (const Case& c : cases) {
    test::TestConversion t;
    ReportFileNotice(t.conv, "C:\\DATA\\MASTER", c.line);
    EXPECT_EQ(
        t.console.text(),
        "\n" + kBorder + Framed(std::string("Error in File:C:\\DATA\\MASTER ") + c.shown) + kBorder + "\n")
        << c.line;
    EXPECT_EQ(t.conv.report.StatusCode, 0);
    EXPECT_TRUE(t.conv.report.StatusMessage.empty());
  }
}

TEST(RunReport, FileErrorsNoteTheWholeNameAndTheReason) {
  test::TestConversion t;
  const std::string name(50, 'N');
  NoteFileError(t.conv, "open", name, ENOENT);
  // The reason for this name is already noted, so the report adds no second note; that is why two
  // notes, not three, are expected below. The notes keep all 50 letters, while the status message
  // keeps 40.
  EXPECT_TRUE(ReportRunError(t.conv, kFileError, name).is(kFileError));
  EXPECT_EQ(t.conv.report.StatusMessage.view(), "Can't Process File:" + name.substr(0, 40));
  // Without a reason given, the whole name is still noted once.
  EXPECT_TRUE(ReportRunError(t.conv, kFileError, "C:\\TC\\BASENAME").is(kFileError));
  EXPECT_EQ(
      t.conv.report.notes,
      (std::vector<std::string>{
          "cannot open \"" + name + "\": No such file or directory (looked for in " + CurrentFolder() + ")",
          "cannot process \"C:\\TC\\BASENAME\""}));
  // A name from the root, or on a drive, says where it is itself.
  t.conv.report.notes.clear();
  // These three forms already say where the file is, so their notes must not add the current
  // folder as the note for a relative name does.
  for (const char* whole : {"/data/q.csv", "C:\\Q.CSV", "\\Q.CSV"})
    NoteFileError(t.conv, "open", whole, ENOENT);
  for (const std::string& note : t.conv.report.notes)
    EXPECT_EQ(note.find("looked for"), std::string::npos) << note;
  // Writing names the folder in its own message.
  t.conv.report.notes.clear();
  NoteFileError(t.conv, "create", "out.csv", ENOENT);
  EXPECT_EQ(t.conv.report.notes,
            (std::vector<std::string>{"cannot create \"out.csv\": No such file or directory"}));
}

// A file may be replaced when it is missing, empty, or a single short line of a digit, a blank and
// text, even without its line end. Anything else is kept byte for byte, and the refusal becomes a
// note and a file error.
TEST(RunReport, StatusFileIsReplacedOnlyWhenItIsOneOfOurs) {
  // A named variable, because the case table keeps only a pointer to its characters.
  const std::string long_line = "0 " + std::string(200, 'x') + "\r\n";
  struct Case {
    const char* what;
    const char* contents;  // nullptr: no file
    bool claimed;
  } cases[] = {
      {"missing", nullptr, true},
      {"empty", "", true},
      {"a status line", "0 No errors.\r\n", true},
      {"an error status", "2 Can't Process File:Q.CSV\r\n", true},
      {"a status line cut short", "1 Invalid/Undef", true},
      {"a parameter file", "Service=PRODIGY\r\nDnldData=Q.CSV\r\n", false},
      {"two status lines", "0 No errors.\r\n0 No errors.\r\n", false},
      {"a line without the blank", "0No errors.\r\n", false},
      {"a long line", long_line.c_str(), false},
  };
  for (const Case& c : cases) {
    test::TestConversion t;
    t.conv.StatusFileName = t.Path("STATUS.TXT");
    if (c.contents) test::WriteFile(t.Path("STATUS.TXT"), c.contents);
    EXPECT_EQ(ClaimStatusFile(t.conv), c.claimed) << c.what;
    if (c.claimed) {
      EXPECT_FALSE(test::FileExists(t.Path("STATUS.TXT"))) << c.what << ": the old one is removed";
      EXPECT_TRUE(t.conv.report.notes.empty()) << c.what;
    } else {
      EXPECT_EQ(test::ReadFile(t.Path("STATUS.TXT")), c.contents) << c.what;
      ASSERT_EQ(t.conv.report.notes.size(), 1u) << c.what;
      EXPECT_NE(t.conv.report.notes[0].find("holds something other than a status line"), std::string::npos);
      EXPECT_EQ(t.conv.report.StatusCode, kFileError) << c.what;
      // Nothing writes it afterwards either.
      WriteStatusFile(t.conv);
      EXPECT_EQ(test::ReadFile(t.Path("STATUS.TXT")), c.contents) << c.what;
    }
  }
}

// A status file that is also a file of the run is refused whatever it holds. The names are
// compared without regard to case, as the lower-case TickData line shows.
TEST(RunReport, StatusFileIsNoneOfTheRunsFiles) {
  struct Case {
    const char* parameter;  // a line naming STATUS.TXT, or none for the parameter file itself
    const char* why;
  } cases[] = {
      {nullptr, "is the parameter file"},
      {"DnldData=C:\\STATUS.TXT\n", "is a file the run reads"},
      {"TickData=c:\\status.txt\n", "is a file the run reads"},
      {"OutputData=C:\\STATUS.TXT\n", "is the run's output file"},
  };
  for (const Case& c : cases) {
    test::TestConversion t;
    t.SetParameterFile(std::string("Service=PRODIGY\n") + (c.parameter ? c.parameter : ""));
    // Parsing has to come before the claim, since it fills in the file names that the claim
    // compares.
    ASSERT_TRUE(ParseParameterFile(t.conv).ok());
    t.conv.StatusFileName = c.parameter ? t.Path("STATUS.TXT") : t.Path("RUN.PAR");
    test::WriteFile(t.Path("STATUS.TXT"), "");  // empty, which alone would be replaced
    EXPECT_FALSE(ClaimStatusFile(t.conv)) << c.why;
    ASSERT_EQ(t.conv.report.notes.size(), 1u) << c.why;
    EXPECT_NE(t.conv.report.notes[0].find(c.why), std::string::npos) << t.conv.report.notes[0];
    EXPECT_TRUE(test::FileExists(t.Path("STATUS.TXT")));
  }
}

TEST(RunReport, ProgressAndFinish) {
  test::TestConversion t;
  t.conv.params.Service = "PRODIGY";
  ShowServiceProgress(t.conv);
  ShowSymbolProgress(t.conv, "CPL");  // output to the window: nothing
  t.conv.params.OutputData = "OUT.TXT";
  ShowSymbolProgress(t.conv, "CPL");
  // The same symbol twice in a row is shown once.
  ShowSymbolProgress(t.conv, "CPL");
  ShowSymbolProgress(t.conv, "CCBF");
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
  // A folder stands in for an output that is no regular file; the run still finishes, but without
  // the line about the output data.
  t.conv.params.OutputData = t.dir.path();
  FinishRun(t.conv);
  EXPECT_EQ(t.console.text().find("Output data"), std::string::npos);
}

}  // namespace
}  // namespace qrfx
