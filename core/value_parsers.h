#pragma once
// Trimming and the number parsers shared by every reader.

#include <cstdint>
#include <string_view>

namespace qrfx {

/// True for the characters trimming removes: codes up to 32 taken as signed
/// 8-bit values (blanks, control characters, bytes 128 to 255).
inline bool IsTrimmed(char c) { return static_cast<signed char>(c) <= 32; }

/// The text without trimmed characters at both ends and without one pair of
/// enclosing quotes (the first and last character go when the first is a quote).
std::string_view TrimAndUnquote(std::string_view text);

/// The decimal number of the leading digits; 0 unless the text begins with a
/// digit; values past the 32-bit range give the largest 32-bit value.
std::int32_t ParseInteger(std::string_view text);

/// The decimal number at the start of the text; 0.0 unless it begins with a digit or ".".
double ParseNumber(std::string_view text);

/// A decimal or fractional price ("29 7/8", "+1/4", "-3 1/4") in single precision.
float ParsePrice(std::string_view text);

/// For splitters that convert a field while they look for its end. Reads
/// the plain decimal at p (at most 15 digits with at most one "." among
/// them, at least one digit) and returns where it ends, with *price set to
/// ParsePrice of exactly the text from p to there; nullptr when p does not
/// begin with one.
const char* ScanPlainPrice(const char* p, const char* end, float* price);

/// Reads the digits at p and returns where they end, with *value set to
/// ParseInteger of exactly the text from p to there; nullptr when p does not
/// begin with a digit.
const char* ScanDigits(const char* p, const char* end, std::int32_t* value);

}  // namespace qrfx
