/*
 * Opens and closes the output of a run and checks which sink OutputData, the form and the check
 * flag lead to. Each case gets a new conversion, calls OpenRunOutput, looks at the sink's class
 * and discards the output again. Further tests cover the MetaStock sink, which must be added
 * before it can be chosen, the backslash put at the end of a folder, and closing the same files
 * twice.
 */
#include "core/run_files.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/price_record.h"
#include "core/receiver_sink.h"
#include "core/run_report.h"
#include "core/security_files_sink.h"
#include "core/sqlite_sink.h"
#include "core/text_file_sink.h"
#include "core/window_sink.h"
#include "databases/metastock_sink.h"
#include "run/conversion_run.h"
#include "test_support.h"

namespace qrfx {
namespace {

// The choice of sink depends only on a receiver being present, so this one ignores its prices and
// has nothing to merge from a part.
class DroppingReceiver final : public PriceReceiver {
 public:
  void Receive(const PriceRecord& /*record*/) override {}
  std::unique_ptr<PriceReceiver> NewPart() const override { return std::make_unique<DroppingReceiver>(); }
  void Append(PriceReceiver& /*part*/) override {}
};

// The pointer form of dynamic_cast gives null for another class, so the first match names the
// sink. A class derived from one of these would have to be asked for before its base.
const char* SinkKind(const PriceSink& sink) {
  if (dynamic_cast<const WindowSink*>(&sink)) return "window";
  if (dynamic_cast<const ReceiverSink*>(&sink)) return "receiver";
  if (dynamic_cast<const SqliteSink*>(&sink)) return "sqlite";
  if (dynamic_cast<const SecurityFilesSink*>(&sink)) return "files";
  if (dynamic_cast<const TextFileSink*>(&sink)) return "text";
  return "unknown";
}

// The first target that takes OutputData and the form gets the prices.
TEST(RunFiles, OutputDataAndFormChooseTheSink) {
  struct Case {
    const char* output;
    bool receiver;
    bool sqlite_form;
    bool check_only;
    const char* kind;
  } cases[] = {
      {"", false, false, false, "window"},
      {"", true, false, false, "receiver"},
      {"", false, false, true, "window"},
      {"C:\\OUT.CSV", false, false, false, "text"},
      {"C:\\OUT.DB", false, false, false, "sqlite"},
      {"C:\\OUT.CSV", false, true, false, "sqlite"},
      {"C:\\%s.DB", false, false, false, "sqlite"},  // a database, not a file per security
      {"C:\\%s.CSV", false, false, false, "files"},
      {"C:\\", false, false, false, "files"},
      {"C:\\%s.CSV", false, false, true, "text"},  // a check run writes the null device only
      {"C:\\OUT.DB", false, false, true, "text"},
  };
  for (const Case& c : cases) {
    test::TestConversion t;
    DroppingReceiver receiver;
    t.conv.params.OutputData = c.output;
    // The output is given only a pointer, and the receiver is destroyed before the conversion.
    // Discarding the output at the end of the round closes it while the receiver still exists.
    if (c.receiver) t.conv.output.receiver = &receiver;
    if (c.sqlite_form) t.conv.params.form.sink = OutputSink::kSqlite;
    t.conv.check_only = c.check_only;
    // Stops the test on failure, because the next line dereferences the sink.
    ASSERT_EQ(OpenRunOutput(t.conv), 0) << c.output;
    EXPECT_STREQ(SinkKind(*t.conv.output.sink), c.kind) << c.output << " check " << c.check_only;
    DiscardRunOutput(t.conv);
  }
}

// A MetaStock form writes a directory through the sink the run adds, even
// where OutputData would name a database otherwise; without one it is refused.
TEST(RunFiles, MetaStockFormTakesTheSinkTheRunAdds) {
  for (const char* output : {"C:\\MSDATA", "C:\\MSDATA.DB", "C:\\MSDATA\\"}) {
    test::TestConversion t;
    t.conv.params.OutputData = output;
    t.conv.params.form.sink = OutputSink::kMetaStock;
    EXPECT_EQ(OpenRunOutput(t.conv), -1) << output;
    EXPECT_FALSE(RunOutputIsOpen(t.conv)) << output;
    // An ASSERT, since the next check reads the first note and must not run on an empty list.
    ASSERT_EQ(t.conv.report.notes.size(), 1u) << output;
    EXPECT_EQ(t.conv.report.notes[0], "cannot write \"" + t.conv.params.OutputData.written() +
                                          "\" as a MetaStock directory: this program cannot write one");

    const SinkChoice added[] = {MetaStockSink::For};
    // The same conversion is tried again, which also shows that the refused attempt leaves nothing
    // behind that blocks a later one.
    UseSinks(t.conv.output, added);
    ASSERT_EQ(OpenRunOutput(t.conv), 0) << output;
    EXPECT_NE(dynamic_cast<const MetaStockSink*>(t.conv.output.sink.get()), nullptr) << output;
    EXPECT_TRUE(RunOutputIsOpen(t.conv)) << output;
    DiscardRunOutput(t.conv);
    EXPECT_FALSE(RunOutputIsOpen(t.conv)) << output;
  }
}

// The function exists for bounded text and for std::string, and both must give the same result. An
// ending backslash is not doubled, and empty text becomes a lone backslash.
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
  ASSERT_TRUE(OpenRunFiles(t.conv).ok());
  ASSERT_TRUE(RunOutputIsOpen(t.conv));
  // The array has the full size of an output line although only four characters are passed. The
  // file read below shows that the sink adds the line end itself.
  char line[kMaxOutputLine] = "kept";
  ASSERT_TRUE(t.conv.output.sink->WriteLine(t.conv, line, 4).ok());

  CloseRunFiles(t.conv);
  EXPECT_FALSE(RunOutputIsOpen(t.conv));
  EXPECT_FALSE(t.conv.download.file.IsOpen());
  // The second call must find the output closed and leave the kept file, the console and the
  // status as they were.
  CloseRunFiles(t.conv);  // nothing left to close
  EXPECT_EQ(test::ReadFile(t.Path("OUT.CSV")), "kept\r\n");
  EXPECT_EQ(t.console.text(), "");
  EXPECT_EQ(t.conv.report.StatusCode, 0);

  // The output stream is none now: a fatal error deletes nothing.
  static_cast<void>(ReportRunError(t.conv, kParameterError, "Dnld Data"));
  EXPECT_TRUE(test::FileExists(t.Path("OUT.CSV")));
}

}  // namespace
}  // namespace qrfx
