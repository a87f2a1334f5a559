#pragma once
// What a batch run leaves behind when SIGINT, SIGTERM or SIGHUP ends it: the
// temporary files of its outputs are removed, one last file (the status
// file) is written, and the program ends at once with 128 + the signal's
// number, or with the run's own status once its output is in place. A signal
// reaches the process, not an object, so this is the one record the handler
// can read; it holds only fixed-size text and is changed with the signals
// blocked.
//
// While the signals are deferred (a database whose transaction only the
// program itself can roll back, the last renames of a run), a signal is only
// remembered: the program ends for it when the deferral is over.

#include <string>
#include <string_view>

namespace qrfx {

/// Blocks SIGINT, SIGTERM and SIGHUP until InstallInterruptCleanup or
/// ReleaseHeldInterrupts: the program's first step, before it knows whether
/// it runs unattended.
void HoldInterrupts();
void ReleaseHeldInterrupts();

/// Takes over SIGINT, SIGTERM and SIGHUP for the rest of the program. They
/// stay deferred until ReleaseStartHold: the first moments of a run, before
/// it has taken the status file over, may not leave the previous line.
void InstallInterruptCleanup();
/// Ends the deferral InstallInterruptCleanup began; later calls do nothing.
void ReleaseStartHold();

/// A full disk quota or a closed pipe is a failed write, reported as any
/// other, instead of a signal that ends the program.
void IgnoreWriteSignals();

/// Registers a file to remove when a signal ends the program; returns a slot
/// for DropRemoveOnInterrupt, or -1 when the path is too long or all slots are taken.
int AddRemoveOnInterrupt(const std::string& real_path);
void DropRemoveOnInterrupt(int slot);

/// A folder whose files named 0 to count - 1 (and then the folder itself) a
/// signal removes; an empty path, none. False when the path is too long.
bool SetStagingOnInterrupt(const std::string& real_folder, int count);

/// The file and text written when a signal ends the program (a regular file
/// or a missing one by a temporary name and a rename, anything else
/// directly); an empty target writes nothing.
void SetInterruptNote(const std::string& real_target, std::string_view text);

/// The run's result is settled (its output is in place): a signal from now on
/// writes this text instead of the interruption's, if a note is still due,
/// and ends the program with this exit status.
void SetInterruptOutcome(std::string_view text, int exit_status);

/// Defers the signals until the matching ResumeInterrupts; calls nest.
void DeferInterrupts();
/// Ends one deferral; after the last one a signal that came meanwhile ends
/// the program as the handler would have.
void ResumeInterrupts();
/// True when a signal came while the signals were deferred.
bool InterruptPending();

}  // namespace qrfx
