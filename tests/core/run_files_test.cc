#include "core/run_files.h"

#include <gtest/gtest.h>

#include "run/conversion_run.h"
#include "test_support.h"

namespace qrfx {
namespace {

TEST(RunFiles, AppendBackslash) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\TC2000", "C:\\TC2000\\"}, {"C:\\TC2000\\", "C:\\TC2000\\"}, {"", "\\"}, {"C:", "C:\\"},
      {"DATA/", "DATA/\\"},  // only a backslash counts as the ending
  };
  for (const Case& c : cases) {
    BoundedText<254> bounded(c.in);
    AppendBackslash(bounded);
    EXPECT_EQ(bounded.view(), c.out) << c.in;
    std::string text = c.in;
    AppendBackslash(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(RunFiles, CloseRunFilesTwice) {
  test::TestConversion t;
  test::WriteFile(t.Path("Q.CSV"), "line\r\n");
  t.conv.params.OutputData = "C:\\OUT.CSV";
  t.conv.params.DnldData = "C:\\Q.CSV";
  ASSERT_EQ(OpenRunFiles(t.conv), 0);
  ASSERT_TRUE(t.conv.output.file.IsOpen());
  t.conv.output.file.Write("kept\r\n");

  EXPECT_EQ(CloseRunFiles(t.conv), 0);
  EXPECT_FALSE(t.conv.output.file.IsOpen());
  EXPECT_FALSE(t.conv.download.file.IsOpen());
  EXPECT_EQ(CloseRunFiles(t.conv), 0);  // nothing left to close
  EXPECT_EQ(test::ReadFile(t.Path("OUT.CSV")), "kept\r\n");
  EXPECT_EQ(t.console.text(), "");
  EXPECT_EQ(t.conv.report.StatusCode, 0);

  // The output stream is none now: a fatal error deletes nothing.
  static_cast<void>(ReportRunError(t.conv, kParameterError, "Dnld Data"));
  EXPECT_TRUE(test::FileExists(t.Path("OUT.CSV")));
}

}  // namespace
}  // namespace qrfx
