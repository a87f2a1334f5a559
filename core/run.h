#pragma once
// One run's state: what it is set up with (RunSettings, copied whole into
// each block a run reads on several cores) and what it holds beside (Run).
// Only the records themselves: the operations on them are in the headers of
// their own files, which do not include this one.

#include <cstdint>

#include "core/download_file.h"
#include "core/field_splitter.h"
#include "core/output_stream.h"
#include "core/price_record.h"
#include "core/report_state.h"
#include "core/run_parameters.h"
#include "platform/dos_path.h"

namespace qrfx {

class BlockReader;
class SecurityReader;

/// What a run is set up with and its parts only read: copied whole into the
/// conversion of each block a run reads on several cores, so that a setting
/// added here reaches every block.
struct RunSettings {
  RunParameters params;
  DosPaths paths;
};

/// What one run holds beside its settings: the record being assembled, the
/// input and output files, the report and the counts.
struct Run : RunSettings {
  PriceRecord price;
  FieldTable fields;
  DownloadStream download;
  OutputStream output;
  ReportState report;
  /// Price lines written in this run.
  std::int64_t emitted_count = 0;

  /// Set by the run while a reader may read its input in blocks on several cores.
  BlockReader* block_reader = nullptr;
  /// Set by the run while a database reader may convert securities side by side.
  SecurityReader* security_reader = nullptr;
};

}  // namespace qrfx
