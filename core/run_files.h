#pragma once
// The run's output: how it is opened, kept or thrown away; and the path
// operations shared by the run report, the database readers and the shell.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bounded_text.h"
#include "core/output_stream.h"
#include "core/security_names.h"
#include "platform/dos_path.h"

namespace qrfx {

struct Conversion;
struct Run;
struct RunSettings;

/// Makes added, the sinks of layers above core (a MetaStock data directory,
/// whose files only the database layer knows), the first the run's output
/// asks, before core's own; a target style only they write is theirs then.
void UseSinks(OutputStream& out, std::span<const SinkChoice> added);

/// Opens the run's output as OutputData and the form say, through the
/// first of the run's sinks that takes them: those the run added (a
/// MetaStock data directory), then the table in run_files.cc: the window, a
/// program's receiver, a SQLite database, one file per security (each
/// opened as its first price comes) or one file; a check run opens nothing
/// but the null device. Every output of a run is opened through here. 0, or
/// the system's error number (-1 when there is none) when it cannot be opened.
int OpenRunOutput(Conversion& conv);

/// True while the run's output is open, whatever its kind.
bool RunOutputIsOpen(const Run& run);

/// After a failed write: the file being written is closed and the output
/// reported lost ("Can't Process File:"); returns that file error.
Status LoseRunOutput(Conversion& conv);

/// The name of symbol under the form's naming rule in this run, given now
/// when it has none (see SecurityNames).
SecurityNames::Name& FormSymbolName(Run& run, std::string_view symbol);

/// Gives a security its names in the run's output (under the form's naming
/// rule, and its file when each security has one) before its prices come,
/// so that a reader can name its securities in the order of its listing;
/// name, the source's name of the security, goes to a target that keeps names.
void ReserveSecurityNames(Run& run, std::string_view symbol, std::string_view name = {});

/// Closes the run's output without keeping it: the files this run wrote are
/// removed, a database is rolled back.
void DiscardRunOutput(Run& run);

/// Puts the output in place (the file renamed over its target, the files of
/// the securities over theirs, the database's transaction committed) and
/// closes the download stream; a failed write, sync, rename or commit is
/// reported then (the output is lost), as are price lines that standard
/// output did not take. A signal meanwhile waits, and then finds the run's
/// result settled.
void CloseRunFiles(Conversion& conv);

/// Closes the run files keeping what was written, for an error that ends
/// the program in the middle of a run.
void KeepRunFiles(Conversion& conv);

/// What a DOS path names.
PathKind TestPath(const RunSettings& settings, std::string_view path);

/// Makes a directory path end in a backslash.
template <std::size_t N>
void AppendBackslash(BoundedText<N>& path) {
  if (path.empty() || path[path.size() - 1] != '\\') path.push_back('\\');
}
void AppendBackslash(std::string& path);

}  // namespace qrfx
