#pragma once
// Everything a run tells its user: banner, progress, framed errors, the
// completion box and the status file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/report_state.h"
#include "core/status.h"

namespace qrfx {

struct Conversion;
struct Program;
struct Run;

/// Ends the run with an error: "Invalid/Undefined Parameter:" (kind 1) or
/// "Can't Process File:" (kind 2) framed, the run files closed, the output
/// this run opened removed, the status set. Returns the error, for the run
/// to end with.
Status ReportRunError(Conversion& conv, ReportKind kind, std::string_view name);

/// Shows "Error in File:<name> (Line <n>)" and lets the run go on; a line
/// below 1 is shown as 1, one above 32767 as 32767.
void ReportFileNotice(Conversion& conv, std::string_view name, long line);

/// Adds a diagnostic of the current run.
void AddNote(Run& run, std::string text);

/// A diagnostic for the tickers of the TickData list that the database does not hold.
void NoteUnmatchedTickers(Run& run, const std::vector<std::string>& tickers);

/// A diagnostic for a file that failed: its name as written and the system's reason.
void NoteFileError(Run& run, std::string_view doing, std::string_view written_name, int error);

/// Checks that the status file may be replaced (missing, empty or a status
/// line, and none of the run's own files); then removes the old one, so that
/// a run that dies leaves none. False, with the reason in the notes, when it
/// may not: the run must not start.
[[nodiscard]] bool ClaimStatusFile(Conversion& conv);
void PrintBanner(Program& program);
/// Announces the run's service in the window ("Converting file for:").
void ShowServiceProgress(Conversion& conv);
/// Shows that symbol's prices are being written ("Processing:") when output
/// goes to a file and the symbol differs from the last one shown.
void ShowSymbolProgress(Conversion& conv, std::string_view symbol);
/// Notes that the output style writes a symbol under another name.
void NoteRenamedSymbol(Run& run, std::string_view symbol, std::string_view written_as);

/// Notes that symbol is written as written_as because the name the form's
/// rule makes of it, natural, belongs to the symbol holder.
void NoteDistinctName(Run& run, std::string_view symbol, std::string_view written_as,
                      std::string_view natural, std::string_view holder);

/// Notes that symbol is written to the file written_to because its own file
/// name, natural, belongs to the symbol holder.
void NoteDistinctFile(Run& run, std::string_view symbol, std::string_view written_to,
                      std::string_view natural, std::string_view holder);
/// Status file and completion box.
void FinishRun(Conversion& conv);
void PrintBoxedMessage(Program& program, std::string_view text);
void FormatBoxLine(Program& program, int left_margin, int inner_margin, int width, char left, char right,
                   const char* text, char fill, bool centre);

/// Throws the output away: its temporary file removed and, when it would
/// have replaced a regular file, that file removed too.
void RemoveRunOutput(Run& run);

/// Reports the output file, already closed after a failed write, as lost:
/// "Can't Process File:" with its name, the partial file deleted, status 2.
void ReportLostOutput(Conversion& conv);

/// The run's result is settled: a signal from now on writes its status line
/// and ends the program with its exit status instead of the interruption's.
void SettleInterruptOutcome(const Run& run);

/// Writes "%d %s" of StatusCode and StatusMessage into the status file, if
/// one is named and may be replaced; a reader sees the old line or the new.
void WriteStatusFile(Conversion& conv);

}  // namespace qrfx
