#pragma once
// What one program start keeps from run to run: the console, the clock and
// the command line's options.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console_window.h"
#include "core/path_text.h"
#include "platform/clock.h"

namespace qrfx {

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

}  // namespace qrfx
