#include "core/line_reader.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace qrfx {
namespace {

std::vector<std::string> ReadAll(LineSource& source) {
  std::vector<std::string> lines;
  InputLine line;
  while (ReadInputLine(source, line) == LineRead::kLine) lines.emplace_back(line.view());
  return lines;
}

std::vector<std::string> ReadAll(const std::string& bytes) {
  StringLines source(bytes);
  return ReadAll(source);
}

using Lines = std::vector<std::string>;

TEST(LineReader, LineEndsAndControlCharacters) {
  EXPECT_EQ(ReadAll("a  \r\nb\n\nc"), (Lines{"a  ", "b", "", "c"}));
  EXPECT_EQ(ReadAll("a\rb\r\n"), (Lines{"a\rb"}));                     // a lone CR is a character
  EXPECT_EQ(ReadAll("x\t\x01\xE9\r\n"), (Lines{"x"}));                 // trailing codes below 32 (signed) go
  EXPECT_EQ(ReadAll("one\r\ntwo\x1Athree\n"), (Lines{"one", "two"}));  // byte 26 ends the file
  EXPECT_EQ(ReadAll(""), Lines{});
  EXPECT_EQ(ReadAll("\r"), Lines{""});
}

TEST(LineReader, LongLinesComeInPieces) {
  Lines pieces = ReadAll(std::string(300, 'x') + "\r\n");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), 253u);
  EXPECT_EQ(pieces[1].size(), 47u);
  // 253 characters and the line feed: the line feed alone makes a second, empty piece.
  EXPECT_EQ(ReadAll(std::string(253, 'y') + "\r\nz\n"), (Lines{std::string(253, 'y'), "", "z"}));
}

TEST(LineReader, CarriageReturnAcrossBufferBoundary) {
  // A "\r\n" split across the reader's block boundary is still one line end.
  std::string bytes;
  while (bytes.size() < (1u << 18) - 1) bytes += "abcdefg\n";
  bytes.resize((1u << 18) - 1);
  bytes += "\r\nlast\r\n";
  Lines lines = ReadAll(bytes);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "last");
  for (const std::string& l : lines) EXPECT_EQ(l.find('\r'), std::string::npos);
}

TEST(LineReader, DownloadFileReadsAsText) {
  test::TestConversion t;
  test::WriteFile(t.Path("in.txt"), "a  \r\nb\x01\n\nc");
  ASSERT_TRUE(OpenDownloadFile(t.conv.download, t.conv.paths, t.Path("in.txt")));
  FileLines source(t.conv.download.file);
  EXPECT_EQ(ReadAll(source), (Lines{"a  ", "b", "", "c"}));
}

TEST(LineReader, OpenFailures) {
  test::TestConversion t;
  EXPECT_FALSE(OpenDownloadFile(t.conv.download, t.conv.paths, ""));
  EXPECT_FALSE(OpenDownloadFile(t.conv.download, t.conv.paths, t.Path("missing")));
  EXPECT_FALSE(OpenDownloadFile(t.conv.download, t.conv.paths, t.dir.path()));  // a directory
  FileLines source(t.conv.download.file);
  InputLine line;
  EXPECT_EQ(ReadInputLine(source, line), LineRead::kEnd);
}

}  // namespace
}  // namespace qrfx
