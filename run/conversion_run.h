#pragma once
// One conversion run: parameter file, validation, run files, the reader the
// service names, and the completion notice.

#include "core/status.h"

namespace qrfx {

struct Conversion;

/// Reads ParameterFileName and converts; 1 when it cannot be opened, 2 when
/// the status file named is not one this program may replace (nothing is
/// converted then), else what closing the run files gave. A database error
/// that ends the program returns its fatal status at once, the run files as
/// they are, for the caller to keep. The run's notes go to the window at its end.
Status RunConversion(Conversion& conv);
/// Validates, opens the run files and calls the reader; the reader's outcome,
/// or the error that stopped the run before it.
Status ConvertData(Conversion& conv);
/// Opens the output file and the downloaded file; ok, or the file error reported.
Status OpenRunFiles(Conversion& conv);
/// Ends a run cut off half-way: what it was writing is dropped (an output
/// file keeps what it held before the run, a database its earlier prices),
/// its files are closed and the status file says "2 Conversion interrupted.".
void EndInterruptedRun(Conversion& conv);

}  // namespace qrfx
