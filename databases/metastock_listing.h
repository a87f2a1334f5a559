#pragma once
// The listing of a MetaStock directory's issues (the shell's list option):
// one line per issue, or the issues in an output form, converting nothing.

#include <string_view>

namespace qrfx {

struct Conversion;

/// Prints one line per issue of a MetaStock directory (symbol, price file
/// and its state, value letters, dates, long name in UTF-8) and their
/// number, converting nothing; the first MetaStock error met, or 0.
int ListMetaStockDatabase(Conversion& conv, std::string_view dir);

}  // namespace qrfx
