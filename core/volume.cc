#include "core/volume.h"

#include <cmath>

#include "core/run_parameters.h"

namespace qrfx {

std::int32_t VolumeDivisor(const RunParameters& params, std::int32_t reader_default) {
  return params.VolumeDiv > 0 ? params.VolumeDiv : reader_default;
}

bool RoundVolume(double stored, std::int32_t divisor, std::int64_t& volume) {
  if (!std::isfinite(stored) || divisor <= 0) return false;
  // 2^63 is the first value beyond the 64-bit range, in either direction
  // after the division; the quotient's magnitude never grows.
  constexpr double kLimit = 9223372036854775808.0;
  if (stored == std::trunc(stored)) {
    if (!(stored >= -kLimit && stored < kLimit)) return false;
    // A whole value: the division in integers, so that no digit is lost.
    const auto whole = static_cast<std::int64_t>(stored);
    std::int64_t quotient = whole / divisor;
    std::int64_t remainder = whole % divisor;
    if (remainder < 0) {
      remainder += divisor;
      --quotient;
    }
    if (2 * remainder >= divisor) ++quotient;
    volume = quotient;
    return true;
  }
  // A fraction: the value is below 2^53, where the quotient and the half
  // added to it are exact enough that the floor cannot cross a whole number
  // wrongly (a single has 24 significant bits, a double 53).
  volume = static_cast<std::int64_t>(std::floor(stored / divisor + 0.5));
  return true;
}

}  // namespace qrfx
