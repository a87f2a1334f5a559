#pragma once
// CompuServe quote tables, captures and downloads.

#include <cstdint>

namespace qrfx {

struct Conversion;

/// Reads the whole input and emits its prices; the reader's result.
std::int16_t ReadCompuServeFile(Conversion& conv);

}  // namespace qrfx
