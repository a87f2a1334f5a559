/*
 * Checks that a text buffer stays within its capacity by giving up its oldest text, and how it
 * splits what is left into lines. Text is dropped by whole lines, counting an unfinished last line
 * towards the size; a single line that is too long is cut at its front instead.
 */
#include "console/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace qrfx {
namespace {

TEST(TextBuffer, DefaultKeepsTheMostRecent32760Bytes) {
  TextBuffer buffer;
  EXPECT_EQ(buffer.capacity(), 32760u);
  // 1,000 lines of 40 bytes: 40,000 bytes, of which 819 whole lines fit.
  std::string line(39, 'x');
  line += '\n';
  for (int i = 0; i < 1000; ++i) {
    std::string numbered = line;
    std::string n = std::to_string(i);
    // Overwriting the first characters keeps each line at 40 bytes, so 819 of them fill the 32,760
    // bytes exactly and 1,000 - 819 = 181 are dropped.
    numbered.replace(0, n.size(), n);
    buffer.Append(numbered);
  }
  EXPECT_LE(buffer.text().size(), 32760u);
  EXPECT_EQ(buffer.text().size(), 819u * 40u);
  EXPECT_EQ(buffer.text().substr(0, 4), "181x");  // the oldest line kept starts whole
  EXPECT_EQ(buffer.text().substr(buffer.text().size() - 40, 4), "999x");
  EXPECT_EQ(buffer.dropped_lines(), 181u);
}

TEST(TextBuffer, DropsOldestLinesWhole) {
  TextBuffer buffer(10);
  buffer.Append("abc\n");
  buffer.Append("defg\n");
  EXPECT_EQ(buffer.text(), "abc\ndefg\n");
  buffer.Append("hi\n");  // 12 bytes: "abc\n" goes
  EXPECT_EQ(buffer.text(), "defg\nhi\n");
  EXPECT_EQ(buffer.dropped_lines(), 1u);
  buffer.Append("j");  // a line being written counts too
  EXPECT_EQ(buffer.text(), "defg\nhi\nj");
  // 9 + 3 = 12 bytes are over the 10, so "defg\n" goes and 7 bytes stay.
  buffer.Append("klm");
  EXPECT_EQ(buffer.text(), "hi\njklm");
}

TEST(TextBuffer, LineLongerThanTheBufferKeepsItsTail) {
  TextBuffer buffer(8);
  buffer.Append("first\n");
  buffer.Append("0123456789ABCDEF");
  EXPECT_EQ(buffer.text(), "89ABCDEF");
  // 8 + 6 = 14 bytes are over the 8; the cut line, now ended, goes whole and leaves 5.
  buffer.Append("\nnext\n");
  EXPECT_EQ(buffer.text(), "next\n");
}

TEST(TextBuffer, StaysBoundedOverManyAppends) {
  TextBuffer buffer(100);
  for (int i = 0; i < 100000; ++i) {
    buffer.Append("line " + std::to_string(i) + "\n");
    ASSERT_LE(buffer.text().size(), 100u);
  }
  EXPECT_EQ(buffer.Lines().back(), "");
  // The text ends in a line break, so the last line is empty and the newest number is the one
  // before it.
  EXPECT_EQ(buffer.Lines()[buffer.Lines().size() - 2], "line 99999");
}

TEST(TextBuffer, LinesEndWithTheOneBeingWritten) {
  TextBuffer buffer;
  EXPECT_EQ(buffer.Lines(), std::vector<std::string_view>{""});
  buffer.Append("a\n\nb");
  EXPECT_EQ(buffer.Lines(), (std::vector<std::string_view>{"a", "", "b"}));
  buffer.Append("\n");
  EXPECT_EQ(buffer.Lines(), (std::vector<std::string_view>{"a", "", "b", ""}));
}

}  // namespace
}  // namespace qrfx
