#pragma once
// AOL portfolio captures.

#include <cstdint>
#include <string_view>

#include "core/help_text.h"
#include "core/status.h"

namespace qrfx {

struct ReaderContext;

/// Reads the whole input and emits its prices; the reader's result.
Status ReadAolCapture(ReaderContext& ctx);

/// True when a display line whose first word is word0 carries a price: it
/// starts with a letter and is none of the heading words.
bool IsAolPriceLine(std::string_view word0);

/// The first three words of a display line: symbol, quantity, price.
struct AolWords {
  std::string_view word[3];
};

/// Cuts a line into its first three words. Words are separated by blanks or
/// tabs, but the price word keeps one inner blank ("29 7/8"); a newline ends
/// the line. The words point into line.
AolWords CutAolWords(std::string_view line);

/// The Help menu's topic on what the reader reads.
extern const HelpText kAolHelp;

}  // namespace qrfx
