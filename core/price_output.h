#pragma once
// A price to the run's output: the security it belongs to selected, its line
// formatted where the sink takes lines, and handed to the run's sink.

#include "core/price_record.h"
#include "core/status.h"

namespace qrfx {

struct Conversion;

/// Writes record as one line when it is complete (its symbol upper-cased in
/// place); ok, or the error that ended the run (the output lost to a failed write).
Status EmitPriceRecord(Conversion& conv, PriceRecord& record);

}  // namespace qrfx
