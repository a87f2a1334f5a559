#pragma once
// The run's output stream, and the path operations shared by the run report,
// the database readers and the shell.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/bounded_text.h"
#include "core/sqlite_output.h"
#include "platform/dos_path.h"
#include "platform/text_file.h"

namespace qrfx {

struct Conversion;

struct OutputStream {
  FileWriter file;        ///< Open while the run has its output file.
  std::string real_path;  ///< The regular file this run opened, for deleting it; else empty.
  bool lost = false;      ///< A write failed; the output was reported and dropped.

  /// One file per security: the real path of a security's file is head,
  /// the symbol's file name, tail. Both empty otherwise.
  std::string head;
  std::string tail;
  bool per_security = false;
  BoundedText<79> security;                ///< The symbol whose file is open.
  std::vector<std::string> created;        ///< The per-security files this run created.
  std::unique_ptr<SqliteOutput> database;  ///< Open while the run writes a SQLite database.
  bool header_due = false;                 ///< Price lines to the window still owe the form's header.
  BoundedText<79> checked_symbol;          ///< The last symbol checked against the form's naming rule.
  std::vector<std::string> warned;         ///< Symbols the form renamed, each reported once.
};

/// Opens the run's output as OutputData and the form say: nothing (the
/// window), one file, one file per security (each opened as its first
/// price comes) or a SQLite database. Every output file is opened through
/// here. false when it cannot be opened (the caller reports it).
bool OpenRunOutput(Conversion& conv);

/// True while the run's output is open, whatever its kind.
bool RunOutputIsOpen(const Conversion& conv);

/// Per-security output: makes the file of symbol the open one, creating it
/// (with the form's header) the first time in the run and adding to it
/// afterwards; false when it cannot be opened.
bool SelectSecurityFile(Conversion& conv, std::string_view symbol);

/// Closes the run's output without keeping it: the files this run created
/// or emptied are deleted, a database is rolled back.
void DiscardRunOutput(Conversion& conv);

/// Closes the output stream (a failed write or close is then reported) and the download stream.
std::int16_t CloseRunFiles(Conversion& conv);

/// What a DOS path names.
PathKind TestPath(const Conversion& conv, std::string_view path);

/// Makes a directory path end in a backslash.
template <std::size_t N>
void AppendBackslash(BoundedText<N>& path) {
  if (path.empty() || path[path.size() - 1] != '\\') path.push_back('\\');
}
void AppendBackslash(std::string& path);

}  // namespace qrfx
