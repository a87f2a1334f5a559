#pragma once
// The program's start and its menu commands.

#include <cstdint>
#include <string>
#include <vector>

#include "console/console_window.h"

namespace qrfx {

struct Conversion;

/// The shell's menu items.
constexpr int kParameterFileId = 10;  ///< File > Parameter File
constexpr int kExitId = 30;           ///< Exit on the menu bar

/// The exit status of a run cut off by the user, as after Ctrl-C (128 + SIGINT).
constexpr int kInterruptedExitStatus = 130;

/// Sets up title, About text and menus, takes the parameter file and status
/// file from arguments (as typed) and runs; the result is the exit code's base.
/// With a browse directory (and no arguments) the database browser opens instead.
std::int16_t StartShell(Conversion& conv, const std::vector<std::string>& arguments,
                        const std::string& browse_dir = {});

/// File > Parameter File: the open-file dialog, then one run; 0 after a cancel.
std::int16_t ChooseParameterFile(Conversion& conv, WindowHandle owner, int id);

/// Menu-bar Exit and File > Exit: closes the main window. During a run it
/// asks first; confirmed, the run is cut off (MainWindowClosed is thrown
/// through it) and ends as interrupted.
void ExitProgram(Conversion& conv, WindowHandle window, int id);

/// RunConversion that turns a MetaStock file error into the program's end
/// (output kept, status file written, fatal_exit_code set), and a main
/// window closed during the run into an interrupted run (EndInterruptedRun,
/// run_interrupted set, MainWindowClosed passed on).
std::int16_t RunGuarded(Conversion& conv);

/// The exit status of the program after its runs.
int ExitStatus(const Conversion& conv);

}  // namespace qrfx
