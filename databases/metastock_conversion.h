#pragma once
// MetaStock data directories: the issues of MASTER, by ticker list, dates and frequency.

#include <cstdint>

namespace qrfx {

struct Conversion;

/// Reads the whole input and emits its prices; the reader's result.
std::int16_t ReadMetaStockDatabase(Conversion& conv);

}  // namespace qrfx
