#pragma once
// How a database reader hands its securities to the run: each security's
// prices depend on no other's, so the run may convert them side by side
// (through the SecurityReader it installs) and write them out in order.

#include <cstddef>
#include <cstdint>

#include "core/block_reading.h"

namespace qrfx {

struct Conversion;

/// Converts a security: on several cores where the run allows it (its text
/// then reaches the window in order), else at once; then calls written on
/// the run's thread, in order, unless the run ended before it (a failed write).
/// The task may report errors that are only shown; anything else the reader
/// shows itself must come after FinishSecurities. The last security of a
/// run (last set) is converted at once, straight into the run's output, when
/// nothing is waiting to be written before it: a lone security gains nothing
/// from another thread and would be written twice.
Status ConvertSecurity(Conversion& conv, SecurityTask task, SecurityWritten written, bool last = false);

/// Tells the run, before the first security, how many securities it may
/// convert: the threads are chosen from them and from what the first cost.
void PlanSecurities(Conversion& conv, std::size_t securities);

/// Writes out the securities converted so far: before the reader shows
/// anything of its own, and after its last security.
Status FinishSecurities(Conversion& conv);

}  // namespace qrfx
