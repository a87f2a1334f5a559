/*
 * Checks decoding, single conversion and encoding of 4-byte MBF floats against known byte
 * patterns. Comparisons are exact, since the values used pass through both formats unchanged.
 */
#include "databases/mbf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qrfx {
namespace {

struct MbfCase {
  std::uint8_t bytes[4];
  float value;
};

TEST(Mbf, DecodesStoredExamples) {
  const MbfCase cases[] = {
      {{0x00, 0x00, 0x00, 0x81}, 1.0f},   {{0x00, 0x00, 0x00, 0x80}, 0.5f},
      {{0x00, 0x00, 0xD0, 0x82}, -3.25f}, {{0xB0, 0x73, 0x6A, 0x94}, 960315.0f},
      {{0x12, 0x34, 0x56, 0x00}, 0.0f},   {{0x12, 0x34, 0x56, 0xFF}, 0.0f},
  };
  // In 00 00 D0 82 the last byte gives the factor 2^(0x82 - 0x81) = 2, and D0 holds the sign bit
  // and the fraction 0x50 / 0x80, so -1.625 * 2 = -3.25.
  for (const MbfCase& c : cases) EXPECT_EQ(DecodeMbf(c.bytes), c.value);
  // Exponent byte 1 gives 2^-128, about 2.9e-39: below the smallest normal float, but not zero.
  const std::uint8_t tiny[4] = {0, 0, 0, 1};
  EXPECT_GT(DecodeMbf(tiny), 0.0f);
  EXPECT_LT(DecodeMbf(tiny), 1e-38f);
}

TEST(Mbf, TeleChartConversionReportsZero) {
  const std::uint8_t all_zero[4] = {0, 0, 0, 0};
  const std::uint8_t sign_only[4] = {0, 0, 0, 0x80};  // also MBF 0.5: reported as zero all the same
  const std::uint8_t low_exponent[4] = {1, 2, 3, 1};
  const std::uint8_t one[4] = {0, 0, 0, 0x81};
  EXPECT_TRUE(MbfToSingle(all_zero).zero);
  EXPECT_TRUE(MbfToSingle(sign_only).zero);
  EXPECT_TRUE(MbfToSingle(low_exponent).zero);
  EXPECT_FALSE(MbfToSingle(one).zero);
  EXPECT_EQ(MbfToSingle(one).value, 1.0f);
}

TEST(Mbf, EncodeRoundTrips) {
  for (float v : {1.0f, 0.5f, -3.25f, 960315.0f, 1261221.0f, 12.17f, 123449.0f, 3.4e37f}) {
    std::uint8_t b[4];
    EncodeMbf(v, b);
    EXPECT_EQ(DecodeMbf(b), v) << v;
  }
}

}  // namespace
}  // namespace qrfx
