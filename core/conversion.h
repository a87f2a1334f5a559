#pragma once
// The state of the program by lifetime: the program start (Program,
// core/program.h), one run (Run, with the RunSettings its blocks copy,
// core/run.h), and the two together (Conversion), which each run operation
// receives by reference. Only the records: no file whose header these
// include includes this one.

#include "core/program.h"
#include "core/run.h"

namespace qrfx {

/// The program and its current run, which every run operation receives.
struct Conversion : Program, Run {
  Conversion(ConsoleWindow& window_in, const Clock& clock_in) : Program(window_in, clock_in) {}
};

}  // namespace qrfx
