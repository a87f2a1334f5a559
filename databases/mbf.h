#pragma once
// Microsoft Binary Format singles, as MetaStock and TeleChart store their
// dates, prices and volumes: exponent in the fourth byte, sign in bit 7 of
// the third, 23 fraction bits below an implied leading 1.

#include <cstdint>

namespace qrfx {

/// The IEEE single of four stored bytes (b[0] first); an exponent byte of 0
/// or 255 reads as 0.0, one of 1 as the (subnormal) value it denotes.
float DecodeMbf(const std::uint8_t bytes[4]);

struct MbfValue {
  float value = 0.0f;
  bool zero = false;  ///< The stored bytes, read as an IEEE single, are zero.
};

/// The TeleChart conversion: keeps sign and fraction and lowers the exponent
/// by 2. Bytes that read as IEEE zero (all zero, or only the sign bit set),
/// and exponent bytes of 0 or 1, which encode no usable number, report zero.
MbfValue MbfToSingle(const std::uint8_t bytes[4]);

/// Stores an IEEE single as MBF (for test and sample databases); 0 for zero.
void EncodeMbf(float value, std::uint8_t bytes[4]);

}  // namespace qrfx
