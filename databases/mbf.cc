/*
 * Converts singles between Microsoft Binary Format and IEEE by moving their bits as integers; only
 * an exponent byte of 1 is decoded by arithmetic.
 */
#include "databases/mbf.h"

#include <cmath>
#include <cstring>

namespace qrfx {
namespace {

float FromBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Sign, fraction and an IEEE exponent two below the MBF one.
float Shifted(const std::uint8_t b[4]) {
  std::uint32_t sign = (b[2] & 0x80u) << 24;
  // For 1.0 the stored byte is 129, giving the IEEE exponent 127. A byte below 2 would go negative
  // and spill into the sign bit, so both callers turn those away first.
  std::uint32_t exponent = static_cast<std::uint32_t>(b[3] - 2) << 23;
  std::uint32_t fraction =
      (static_cast<std::uint32_t>(b[2] & 0x7Fu) << 16) | (static_cast<std::uint32_t>(b[1]) << 8) | b[0];
  return FromBits(sign | exponent | fraction);
}

}  // namespace

float DecodeMbf(const std::uint8_t bytes[4]) {
  if (bytes[3] == 0 || bytes[3] == 255) return 0.0f;
  if (bytes[3] == 1) {
    // Below the smallest normal single: the exact value, rounded to a subnormal.
    double fraction = 1.0 + (((bytes[2] & 0x7F) << 16) | (bytes[1] << 8) | bytes[0]) / 8388608.0;
    double v = std::ldexp(fraction, 1 - 129);
    return static_cast<float>((bytes[2] & 0x80) ? -v : v);
  }
  return Shifted(bytes);
}

MbfValue MbfToSingle(const std::uint8_t bytes[4]) {
  std::uint32_t raw;
  std::memcpy(&raw, bytes, sizeof raw);
  raw = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  // The mask drops the sign bit, so a negative zero counts as zero too. A byte of 255 passes here,
  // though DecodeMbf reads it as 0.
  if ((raw & 0x7FFFFFFFu) == 0 || bytes[3] <= 1) return {0.0f, true};
  return {Shifted(bytes), false};
}

void EncodeMbf(float value, std::uint8_t bytes[4]) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::uint32_t exponent = (bits >> 23) & 0xFFu;
  // An exponent of 253 would be stored as 255, which DecodeMbf reads as 0, and 254 would wrap to
  // 0. Subnormals, infinities and NaNs are stored as zero as well.
  if (value == 0.0f || exponent == 0 || exponent >= 253) {
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
    return;
  }
  bytes[0] = static_cast<std::uint8_t>(bits & 0xFF);
  bytes[1] = static_cast<std::uint8_t>((bits >> 8) & 0xFF);
  bytes[2] = static_cast<std::uint8_t>(((bits >> 16) & 0x7F) | ((bits >> 24) & 0x80));
  bytes[3] = static_cast<std::uint8_t>(exponent + 2);
}

}  // namespace qrfx
