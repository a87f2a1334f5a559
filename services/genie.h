#pragma once
// GEnie quote-session captures.

#include <cstdint>

namespace qrfx {

struct Conversion;

/// Reads the whole input and emits its prices; the reader's result.
std::int16_t ReadGenieCapture(Conversion& conv);

}  // namespace qrfx
