#pragma once
// The volume divisor rule every reader follows: VolumeDiv when it is above
// 0, otherwise the reader's own default (100 for the readers whose sources
// count in shares but are shown in hundreds, 1 for the others).

#include <cstdint>

namespace qrfx {

struct RunParameters;

/// The divisor of a reader's volumes.
std::int32_t VolumeDivisor(const RunParameters& params, std::int32_t reader_default);

/// A whole volume read from text, divided and truncated toward zero.
inline std::int64_t DivideVolume(std::int64_t volume, std::int32_t divisor) { return volume / divisor; }

/// A volume stored as a number (the databases' singles) divided by divisor
/// and rounded half up, computed exactly; with divisor 1 the stored value
/// rounded to the nearest integer. False, and volume untouched, when the
/// value is not finite or the result has no 64-bit value.
bool RoundVolume(double stored, std::int32_t divisor, std::int64_t& volume);

}  // namespace qrfx
