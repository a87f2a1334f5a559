/*
 * Checks how a volume is divided and rounded. The divisor is the run's own when positive,
 * otherwise the reader's; whole volumes are then cut off and stored floating-point values rounded.
 */
#include "core/volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/run_parameters.h"

namespace qrfx {
namespace {

TEST(Volume, DivisorOfTheRunOrOfTheReader) {
  RunParameters p;
  EXPECT_EQ(VolumeDivisor(p, 1), 1);
  EXPECT_EQ(VolumeDivisor(p, 100), 100);
  p.VolumeDiv = 7;
  EXPECT_EQ(VolumeDivisor(p, 100), 7);
  // A divisor that wrapped below zero while being parsed counts as not given, just like 0.
  p.VolumeDiv = -5;
  EXPECT_EQ(VolumeDivisor(p, 100), 100);
  EXPECT_EQ(DivideVolume(123499, 100), 1234);
  EXPECT_EQ(DivideVolume(99, 100), 0);
}

// Halves go up, towards positive infinity, also below zero: 123450 / 100 = 1234.5 gives 1235, but
// -150 / 100 = -1.5 gives -1.
TEST(Volume, StoredValuesRoundHalfUpAfterTheDivision) {
  struct Case {
    double stored;
    std::int32_t divisor;
    std::int64_t volume;
  } cases[] = {
      {123449.0, 100, 1234},
      {123450.0, 100, 1235},
      {123449.0, 1, 123449},
      {0.0, 1, 0},
      {3.7, 1, 4},
      {2.5, 1, 3},
      {-2.5, 1, -2},
      {-2.6, 1, -3},
      {0.49999997, 1, 0},
      {-150.0, 100, -1},
      {-151.0, 100, -2},
      {16777217.0, 1, 16777217},
      {4.7e10, 1, 47000000000},
      {4.7e10, 3, 15666666667},
      {9.2233720368547748e18, 1, 9223372036854774784},
      {9.2233720368547748e18, 127, 72624976668147833},
      {-9.2233720368547758e18, 1, std::numeric_limits<std::int64_t>::min()},
      // A single's fraction near one half of a divisor.
      {static_cast<double>(12.5f), 25, 1},
      {static_cast<double>(12.499999f), 25, 0},
  };
  for (const Case& c : cases) {
    std::int64_t v = -1;
    EXPECT_TRUE(RoundVolume(c.stored, c.divisor, v)) << c.stored;
    EXPECT_EQ(v, c.volume) << c.stored << " / " << c.divisor;
  }
}

// The value 2 to the power 63 is the first one too large, while its negative still fits. A refused
// value leaves the result untouched, hence the 42.
TEST(Volume, ValuesWithoutA64BitResultArePassedOver) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double stored : {9.2233720368547758e18, 1e30, -1e30, std::nan(""), inf, -inf}) {
    std::int64_t v = 42;
    EXPECT_FALSE(RoundVolume(stored, 1, v)) << stored;
    EXPECT_EQ(v, 42);
  }
}

}  // namespace
}  // namespace qrfx
