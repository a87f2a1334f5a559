#pragma once
// TeleChart 2000 data directories: BASENAME symbols and their NDX price files.

#include <cstdint>

namespace qrfx {

struct Conversion;

/// Reads the whole input and emits its prices; the reader's result.
std::int16_t ReadTeleChartDatabase(Conversion& conv);

}  // namespace qrfx
