#pragma once
// The program's start and its menu commands.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "core/status.h"

namespace qrfx {

struct Conversion;

/// The shell's menu items.
constexpr int kParameterFileId = 10;  ///< File > Parameter File
constexpr int kExitId = 30;           ///< Exit on the menu bar

/// The exit status of a run cut off by the user, as after Ctrl-C (128 + SIGINT).
constexpr int kInterruptedExitStatus = 130;

/// Sets up title, About text and menus, takes the parameter file and status
/// file from arguments (as typed) and runs; the outcome is in the report.
/// With a browse directory (and no arguments) the database browser opens
/// instead. A database error that ends the program ends its runs: the
/// File menu's runs only say so from then on.
void StartShell(Conversion& conv, const std::vector<std::string>& arguments,
                const std::string& browse_dir = {});

/// File > Parameter File: the open-file dialog, then one run; ok after a
/// cancel, else as RunGuarded.
Status ChooseParameterFile(Conversion& conv, WindowHandle owner, int id);

/// Menu-bar Exit and File > Exit: closes the main window. During a run it
/// asks first; confirmed, the run is cut off (MainWindowClosed is thrown
/// through it) and ends as interrupted.
void ExitProgram(Conversion& conv, WindowHandle window, int id);

/// The database error that ended the program's runs, kept by the shell's
/// commands that start runs: ok until a run ends the program.
using RunsEnded = std::shared_ptr<Status>;

/// A menu command that starts a run with start, until a run ends the program
/// (a fatal status, kept in ended): from then on it only says so, and the
/// program ends with that error's number once the window closes.
MenuCallback RunCommand(Conversion& conv, RunsEnded ended, std::function<Status(WindowHandle, int)> start);

/// RunConversion that turns a MetaStock file error into the program's end
/// (output kept, status file written, the error's number the exit status;
/// the fatal status is returned, for the caller to start no more runs), and
/// a main window closed during the run into an interrupted run
/// (EndInterruptedRun, run_interrupted set, MainWindowClosed passed on).
Status RunGuarded(Conversion& conv);

/// The exit status of the program after its runs.
int ExitStatus(const Conversion& conv);

}  // namespace qrfx
