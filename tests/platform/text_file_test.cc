#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <random>

#include "test_support.h"

namespace qrfx {
namespace {

using Pieces = std::vector<std::string>;

// The reader's rules applied one character at a time to bytes in memory:
// "\r\n" reads as "\n", a lone "\r" is a character, byte 26 ends the file,
// and a piece holds at most max characters, its line feed included.
Pieces ModelPieces(const std::string& bytes, std::size_t max) {
  Pieces pieces;
  std::size_t i = 0;
  bool ended = false;
  while (!ended) {
    std::string piece;
    while (piece.size() < max && i < bytes.size()) {
      char c = bytes[i];
      if (c == 26) {
        ended = true;
        break;
      }
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        ++i;
        continue;
      }
      piece += c;
      ++i;
      if (c == '\n') break;
    }
    if (piece.empty()) break;
    pieces.push_back(piece);
  }
  return pieces;
}

Pieces ReadPieces(const std::string& path, std::size_t max) {
  TextFileReader reader;
  EXPECT_TRUE(reader.Open(path));
  Pieces pieces;
  std::vector<char> out(max + 1);
  long n;
  while ((n = reader.ReadLine(out.data(), max)) >= 0)
    pieces.emplace_back(out.data(), static_cast<std::size_t>(n));
  EXPECT_EQ(reader.ReadLine(out.data(), max), -1);  // stays at the end
  return pieces;
}

TEST(TextFileReader, PiecesFollowTheCharacterRules) {
  test::TempDir dir;
  std::mt19937 random(20261222);
  const char alphabet[] = {'a', 'b', ' ', '\r', '\n', '\r', '\n', 'z'};
  const std::size_t sizes[] = {1, 2, 3, 7, 127, 253, 254};
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    std::size_t length = random() % 1500;
    int line_length = 1 + static_cast<int>(random() % 600);
    for (std::size_t i = 0; i < length; ++i) {
      bytes +=
          random() % static_cast<unsigned>(line_length) == 0 ? '\n' : alphabet[random() % sizeof alphabet];
    }
    if (round % 10 == 0 && !bytes.empty()) bytes[random() % bytes.size()] = 26;
    test::WriteFile(dir / "in.txt", bytes);
    for (std::size_t max : sizes) {
      ASSERT_EQ(ReadPieces(dir / "in.txt", max), ModelPieces(bytes, max))
          << "round " << round << " max " << max;
    }
  }
}

TEST(TextFileReader, LinesAcrossBlockBoundaries) {
  // Lines of every length around the block size, with "\r" and "\r\n" falling
  // on and beside the boundaries of the reader's blocks.
  test::TempDir dir;
  std::string bytes;
  for (int i = 0; bytes.size() < 3u * (1u << 18); ++i) {
    bytes.append(static_cast<std::size_t>(i % 300), 'x');
    bytes += i % 3 == 0 ? "\r\n" : (i % 3 == 1 ? "\r" : "\n");
  }
  test::WriteFile(dir / "in.txt", bytes);
  for (std::size_t max : {1u, 253u, 254u})
    EXPECT_EQ(ReadPieces(dir / "in.txt", max), ModelPieces(bytes, max));
}

}  // namespace
}  // namespace qrfx
