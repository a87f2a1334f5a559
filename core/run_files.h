#pragma once
// The run's output stream, and the path operations shared by the run report,
// the database readers and the shell.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/bounded_text.h"
#include "core/price_receiver.h"
#include "core/sqlite_output.h"
#include "platform/dos_path.h"
#include "platform/output_file.h"

namespace qrfx {

struct Conversion;

struct OutputStream {
  OutputFile file;    ///< Open while the run writes a text file (the one, or a security's).
  bool lost = false;  ///< A write failed; the output was reported and dropped.

  /// One file per security: the real path of a security's file is head,
  /// the symbol's file name, tail. Both empty otherwise.
  std::string head;
  std::string tail;
  bool per_security = false;
  BoundedText<79> security;                ///< The symbol whose file is open.
  std::vector<std::string> created;        ///< The per-security files this run wrote.
  std::vector<std::string> inputs;         ///< The run's own files, which no security's file may be.
  std::unique_ptr<SqliteOutput> database;  ///< Open while the run writes a SQLite database.
  bool header_due = false;                 ///< Price lines to the window still owe the form's header.
  BoundedText<79> checked_symbol;          ///< The last symbol checked against the form's naming rule.
  std::vector<std::string> warned;         ///< Symbols the form renamed, each noted once.
  /// Set by a program that takes the prices itself: they go there instead
  /// of the window (OutputData is empty then).
  PriceReceiver* receiver = nullptr;
};

/// Opens the run's output as OutputData and the form say: nothing (the
/// window), one file, one file per security (each opened as its first
/// price comes) or a SQLite database; a check run opens nothing but the
/// null device. Every output of a run is opened through here. 0, or the
/// system's error number (-1 when there is none) when it cannot be opened.
int OpenRunOutput(Conversion& conv);

/// True while the run's output is open, whatever its kind.
bool RunOutputIsOpen(const Conversion& conv);

/// Per-security output: puts the open security's file in place and makes
/// the file of symbol the open one, with the form's header the first time
/// in the run and with what the run wrote there before when the symbol
/// comes back. 0, or the ReportKind of the failure: 2 when the file cannot
/// be written, 1 when it would be one of the run's own files (the download,
/// the ticker list, the parameter or status file).
std::int16_t SelectSecurityFile(Conversion& conv, std::string_view symbol);

/// Closes the run's output without keeping it: the files this run wrote are
/// removed, a database is rolled back.
void DiscardRunOutput(Conversion& conv);

/// Puts the output in place (the file renamed over its target, the
/// database's transaction committed) and closes the download stream; a
/// failed write, sync, rename or commit is reported then (the output is lost).
std::int16_t CloseRunFiles(Conversion& conv);

/// Closes the run files keeping what was written, for an error that ends
/// the program in the middle of a run.
void KeepRunFiles(Conversion& conv);

/// What a DOS path names.
PathKind TestPath(const Conversion& conv, std::string_view path);

/// Makes a directory path end in a backslash.
template <std::size_t N>
void AppendBackslash(BoundedText<N>& path) {
  if (path.empty() || path[path.size() - 1] != '\\') path.push_back('\\');
}
void AppendBackslash(std::string& path);

}  // namespace qrfx
