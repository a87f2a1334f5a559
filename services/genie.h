#pragma once
// GEnie quote-session captures.

#include <cstdint>

namespace qrfx {

struct Conversion;
struct FieldTable;

/// Reads the whole input and emits its prices; the reader's result.
std::int16_t ReadGenieCapture(Conversion& conv);

/// The field table of a quote line: nine fixed-column fields.
void ConfigureGenieQuoteLine(FieldTable& t);

}  // namespace qrfx
