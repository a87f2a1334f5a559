// A download's reading shown in the status line: lines, bytes of the size, a
// bar, and the line cleared when the reading ends.

#include "run/reading_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/progress_event.h"
#include "console/stream_console.h"

namespace qrfx {
namespace {

// Keeps each status text it is given, in order and with the empty ones, so a test can count the
// updates as well as read them. The inherited text() stays separate from these and shows whether
// anything also went into the report.
class StatusLines final : public RecordingConsole {
 public:
  void ShowStatusLine(std::string_view text) override { shown.emplace_back(text); }
  std::vector<std::string> shown;
};

// The sizes are binary megabytes with one decimal: 5 << 19 bytes is 2.5 MB. The bar has 20 cells,
// so 1 << 20 of 4 << 20 bytes fills five of them and gives 25%.
TEST(ReadingProgress, TheStatusLineShowsLinesBytesAndABar) {
  struct Case {
    ProgressEvent event;
    const char* line;
  } cases[] = {
      {{.kind = ProgressKind::kReading, .position = 0, .total = 4 << 20, .lines = 0, .rate = 0},
       "Reading: 0 lines, 0.0 of 4.0 MB [--------------------] 0%, 0.0 MB/s"},
      {{.kind = ProgressKind::kReading, .position = 1 << 20, .total = 4 << 20, .lines = 1, .rate = 3 << 19},
       "Reading: 1 line, 1.0 of 4.0 MB [#####---------------] 25%, 1.5 MB/s"},
      // A pipe has no size: no bar.
      {{.kind = ProgressKind::kReading, .position = 5 << 19, .total = 0, .lines = 12345, .rate = 1 << 20},
       "Reading: 12345 lines, 2.5 MB, 1.0 MB/s"},
      {{.kind = ProgressKind::kReading, .position = 4 << 20, .total = 4 << 20, .lines = 9, .rate = 0},
       "Reading: 9 lines, 4.0 of 4.0 MB [####################] 100%, 0.0 MB/s"},
  };
  for (const Case& c : cases) {
    StatusLines window;
    RenderProgress(window, c.event);
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0], c.line);
    EXPECT_EQ(window.text(), "") << "the reading is no part of the report";
  }
}

// The inner scope matters: the line is cleared when the ReadingProgress is destroyed, so shown can
// be checked for the clearing only after the closing brace.
TEST(ReadingProgress, CountsWhatPassesAndClearsTheLineAtTheEnd) {
  const std::string text = "one\ntwo\nthree\n";
  StringLines source(text);
  StatusLines window;
  std::vector<std::string> read;
  {
    // No interval: every read is shown.
    ReadingProgress lines(source, window, ReadingProgress::Clock::duration::zero());
    char piece[kMaxLinePiece + 1];
    long n;
    while ((n = lines.ReadLine(piece, kMaxLinePiece)) >= 0)
      read.emplace_back(piece, static_cast<std::size_t>(n));
    EXPECT_EQ(lines.Bytes(), text.size());
  }
  EXPECT_EQ(read, (std::vector<std::string>{"one\n", "two\n", "three\n"}));
  // Three lines read make three updates, and the destructor adds the fourth, empty one.
  ASSERT_EQ(window.shown.size(), 4u);
  // The 14 bytes of the text round to 0.0 MB. Only the start is compared, because the rate at the
  // end depends on the clock.
  EXPECT_EQ(window.shown[0].rfind("Reading: 1 line, 0.0 of 0.0 MB [", 0), 0u) << window.shown[0];
  EXPECT_NE(window.shown[2].find("3 lines"), std::string::npos) << window.shown[2];
  EXPECT_NE(window.shown[2].find("100%"), std::string::npos) << window.shown[2];
  EXPECT_EQ(window.shown[3], "") << "cleared when the reading ends";
}

// Eight bytes are taken in two raw reads of four. A raw read does not look for line ends itself,
// so the first update says 0 lines, and the 2 appears only in the read after StartCount.
TEST(ReadingProgress, RawBlocksShowTheLinesTheirReaderCounted) {
  const std::string text = "a\nb\nc\nd\n";
  StringLines source(text);
  StatusLines window;
  {
    ReadingProgress lines(source, window, ReadingProgress::Clock::duration::zero());
    char block[4];
    EXPECT_EQ(lines.ReadRaw(block, sizeof block), sizeof block);
    // The block pipeline counts the line ends of what it cut.
    lines.StartCount(2, 2);
    EXPECT_EQ(lines.ReadRaw(block, sizeof block), sizeof block);
  }
  ASSERT_EQ(window.shown.size(), 3u);
  EXPECT_EQ(window.shown[0].rfind("Reading: 0 lines, 0.0 of 0.0 MB", 0), 0u) << window.shown[0];
  EXPECT_EQ(window.shown[1].rfind("Reading: 2 lines,", 0), 0u) << window.shown[1];
}

// With an hour between updates no read is shown, and the destructor then sends no empty text
// either: the line is cleared only if something was put there.
TEST(ReadingProgress, NothingShownWithinTheIntervalLeavesTheStatusLineAlone) {
  StringLines source("x\r\n");
  StatusLines window;
  {
    ReadingProgress lines(source, window, std::chrono::hours(1));
    char piece[16];
    while (lines.ReadLine(piece, sizeof piece - 1) >= 0) {
    }
  }
  EXPECT_EQ(window.shown, std::vector<std::string>{});
}

}  // namespace
}  // namespace qrfx
