#pragma once
// How many cores this process may run on.

namespace qrfx {

/// The cores the process may be scheduled on (its affinity), at least 1.
int AvailableCores();

}  // namespace qrfx
