#pragma once
// What a batch run leaves behind when SIGINT, SIGTERM or SIGHUP ends it: the
// temporary files of its outputs are removed, one last file (the status
// file) is written, and the program ends at once with 128 + the signal's
// number. A signal reaches the process, not an object, so this is the one
// record the handler can read; it holds only fixed-size text and is changed
// with the signals blocked.

#include <string>
#include <string_view>

namespace qrfx {

/// Takes over SIGINT, SIGTERM and SIGHUP for the rest of the program.
void InstallInterruptCleanup();

/// Registers a file to remove when a signal ends the program; returns a slot
/// for DropRemoveOnInterrupt, or -1 when the path is too long or all slots are taken.
int AddRemoveOnInterrupt(const std::string& real_path);
void DropRemoveOnInterrupt(int slot);

/// The file and text written when a signal ends the program (a regular file
/// or a missing one by a temporary name and a rename, anything else
/// directly); an empty target writes nothing.
void SetInterruptNote(const std::string& real_target, std::string_view text);

}  // namespace qrfx
