#pragma once
// The state of the program by lifetime: the program start (Program), one run
// (Run, with the RunSettings its blocks copy), and the two together
// (Conversion), which each run operation receives by reference.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/console_window.h"
#include "core/block_reading.h"
#include "core/download_file.h"
#include "core/field_splitter.h"
#include "core/line_reader.h"
#include "core/path_text.h"
#include "core/price_record.h"
#include "core/run_files.h"
#include "core/run_parameters.h"
#include "core/run_report.h"
#include "platform/clock.h"
#include "platform/dos_path.h"

namespace qrfx {

/// What a run is set up with and its parts only read: copied whole into the
/// conversion of each block a run reads on several cores, so that a setting
/// added here reaches every block.
struct RunSettings {
  RunParameters params;
  DosPaths paths;
};

/// What one program start keeps from run to run: the console, the clock and
/// the command line's options.
struct Program {
  Program(ConsoleWindow& window_in, const Clock& clock_in) : window(window_in), clock(clock_in) {}

  ConsoleWindow& window;
  const Clock& clock;

  /// Parameter file of the next run and the status file (empty when none).
  PathText<255> ParameterFileName;
  PathText<255> StatusFileName;
  /// KEY=VALUE settings of the command line, applied over every parameter file.
  std::vector<std::pair<std::string, std::string>> settings;

  /// A check run: every file is read as in a run, nothing is written (the
  /// price lines are dropped, the status file left as it is).
  bool check_only = false;

  /// Worker threads of a run: 0 takes the Jobs key, then the cores available (--jobs).
  int jobs = 0;
  /// Bytes of input in one block of a run read on several cores; 0 is the default.
  std::size_t block_bytes = 0;

  /// True while a run is converting: a second run must not start inside it.
  bool run_in_progress = false;
  /// Set when the main window closed while a run was converting (the user
  /// confirmed Exit, or a signal): the run was cut off and the program ends.
  bool run_interrupted = false;

  /// Writes text into the current console window.
  void PrintText(std::string_view text) { window.PrintText(text); }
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

/// The program and its current run, which every run operation receives.
struct Conversion : Program, Run {
  Conversion(ConsoleWindow& window_in, const Clock& clock_in) : Program(window_in, clock_in) {}
};

}  // namespace qrfx
