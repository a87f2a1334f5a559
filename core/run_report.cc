#include "core/run_report.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/conversion.h"
#include "core/run_files.h"
#include "platform/binary_file.h"
#include "platform/current_folder.h"
#include "platform/file_status.h"
#include "platform/interrupt_cleanup.h"
#include "platform/output_file.h"

namespace qrfx {
namespace {

constexpr int kBoxWidth = 78;
constexpr std::size_t kMessageChars = 79;  // an 80-character message buffer
constexpr std::size_t kNameChars = 40;
// "%d %s\r\n" of a one-digit code and a message of at most 79 characters.
constexpr std::size_t kMaxStatusLine = 1 + 1 + kMessageChars + 2;
constexpr char kInterruptedStatus[] = "2 Conversion interrupted.\r\n";

using Message = BoundedText<kMessageChars>;

void BorderLine(Program& program) { FormatBoxLine(program, 0, 0, kBoxWidth, '+', '+', nullptr, '-', false); }
void TextLine(Program& program, const char* text, bool centre) {
  FormatBoxLine(program, 0, 0, kBoxWidth, '|', '|', text, ' ', centre);
}

// Drops what the run has written to an output still open (the files it
// opened are deleted, a database rolled back) and closes the run files; then
// records the error for the status file.
void EndRunWithError(Conversion& conv, ReportKind kind, const Message& message) {
  DeferInterrupts();  // a signal meanwhile finds the error's status, not the closed files' success
  if (RunOutputIsOpen(conv)) DiscardRunOutput(conv);
  CloseRunFiles(conv);
  conv.report.StatusCode = kind;
  conv.report.StatusMessage = message.view();
  conv.report.error_number = 0;
  SettleInterruptOutcome(conv);
  ResumeInterrupts();
}

// "%d %s\r\n" of StatusCode and StatusMessage ("No errors." for 0).
std::string StatusLine(const ReportState& report) {
  char digits[8];
  char* end = std::to_chars(digits, digits + sizeof digits, report.StatusCode).ptr;
  std::string line(digits, end);
  line += ' ';
  line += report.StatusCode == 0 ? std::string_view("No errors.") : report.StatusMessage.view();
  line += "\r\n";
  return line;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  out.append(text);
  out += '"';
  return out;
}

// One line of a digit, a blank and a message, as WriteStatusFile leaves it.
bool IsStatusLine(std::string_view bytes) {
  if (bytes.size() > kMaxStatusLine || bytes.size() < 2) return false;
  if (!IsAsciiDigit(bytes[0]) || bytes[1] != ' ') return false;
  if (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n") {
    bytes.remove_suffix(2);
  } else if (bytes.back() == '\n') {
    bytes.remove_suffix(1);
  }
  for (char c : bytes)
    if (c == '\n' || c == '\r' || c == '\0') return false;
  return true;
}

// Why the status file must not be replaced, or empty when it may be.
std::string StatusFileRefusal(const Conversion& conv, const std::string& real) {
  std::string name = Quoted(conv.StatusFileName.written());
  auto same = [&](const auto& path) {
    if (path.empty()) return false;
    std::string other = path.Resolve(conv.paths);
    return other == real || IsSameFile(other, real);
  };
  const RunParameters& p = conv.params;
  if (same(conv.ParameterFileName)) return "the status file " + name + " is the parameter file";
  if (same(p.DnldData) || same(p.TickData)) return "the status file " + name + " is a file the run reads";
  if (same(p.OutputData)) return "the status file " + name + " is the run's output file";
  if (IsDirectory(real)) return "the status file " + name + " is a folder";
  if (TestRealPath(real) != kPathFile) return {};  // missing, or a device or pipe written directly
  BinaryFile file;
  if (!file.Open(real)) return {};  // the write will fail, silently as ever
  char bytes[kMaxStatusLine + 1];
  std::size_t n = file.ReadAt(0, bytes, sizeof bytes);
  if (n == 0 || IsStatusLine(std::string_view(bytes, n))) return {};
  return "the status file " + name + " holds something other than a status line";
}

}  // namespace

void FormatBoxLine(Program& program, int left_margin, int inner_margin, int width, char left, char right,
                   const char* text, char fill, bool centre) {
  std::string line;
  line.reserve(static_cast<std::size_t>(width) + 16);
  line.append(static_cast<std::size_t>(left_margin > 0 ? left_margin : 0), ' ');
  line += left;
  line.append(static_cast<std::size_t>(inner_margin > 0 ? inner_margin : 0), ' ');
  int used;
  if (text == nullptr) {
    line.append(static_cast<std::size_t>(width - 2 > 0 ? width - 2 : 0), fill);
    used = width - 2;
  } else {
    int length = static_cast<int>(std::strlen(text));
    int lead = centre ? (width - length - 2) / 2 : 0;
    if (lead < 0) lead = 0;
    line.append(static_cast<std::size_t>(lead), ' ');
    line += text;
    used = lead + length;
  }
  int trailing = width - used - inner_margin - 2;
  if (trailing > 0) line.append(static_cast<std::size_t>(trailing), ' ');
  line += right;
  line += '\n';
  program.PrintText(line);
}

void PrintBoxedMessage(Program& program, std::string_view text) {
  Message m(text);
  program.PrintText("\n");
  BorderLine(program);
  TextLine(program, m.c_str(), false);
  BorderLine(program);
  program.PrintText("\n");
}

Status ReportRunError(Conversion& conv, ReportKind kind, std::string_view name) {
  Message message;
  if (kind == kParameterError) {
    message = "Invalid/Undefined Parameter:";
  } else {
    message = "Can't Process File:";
    // The box cuts the name; the note keeps it whole.
    if (!conv.report.file_error_noted) AddNote(conv, "cannot process " + Quoted(name));
  }
  conv.report.file_error_noted = false;
  message.append(name.substr(0, kNameChars));
  PrintBoxedMessage(conv, message.view());
  EndRunWithError(conv, kind, message);
  return Status::Error(kind);
}

void ReportFileNotice(Conversion& conv, std::string_view name, long line) {
  line = std::clamp(line, 1L, 32767L);
  Message message("Error in File:");
  message.append(name.substr(0, kNameChars));
  message.append(" (Line ");
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, line).ptr;
  std::string_view number(digits, static_cast<std::size_t>(end - digits));
  message.append(number);
  message.append(")");
  PrintBoxedMessage(conv, message.view());
  AddNote(conv, "error in " + Quoted(name) + " at line " + std::string(number));
}

void AddNote(Run& run, std::string text) { run.report.notes.push_back(std::move(text)); }

void NoteUnmatchedTickers(Run& run, const std::vector<std::string>& tickers) {
  if (tickers.empty()) return;
  std::string note = "the database holds no security for ";
  note += tickers.size() == 1 ? "this ticker of " : "these tickers of ";
  note += Quoted(run.params.TickData.written());
  note += ':';
  for (const std::string& t : tickers) note += ' ' + t;
  AddNote(run, std::move(note));
}

void NoteFileError(Run& run, std::string_view doing, std::string_view written_name, int error) {
  std::string note = "cannot ";
  note.append(doing);
  note += ' ';
  note += Quoted(written_name);
  if (error != 0) note += ": " + SystemErrorText(error);
  // A relative name was looked for in the current folder, which a dialog
  // may have changed: say which one.
  const bool relative = !written_name.empty() && written_name[0] != '/' && written_name[0] != '\\' &&
                        !(written_name.size() >= 2 && written_name[1] == ':');
  if (relative && doing.substr(0, 4) == "open") note += " (looked for in " + CurrentFolder() + ")";
  AddNote(run, std::move(note));
  run.report.file_error_noted = true;
}

void RemoveRunOutput(Run& run) { run.output.sink->DropFile(); }

void ReportLostOutput(Conversion& conv) {
  NoteFileError(conv, "write", conv.params.OutputData.written(), conv.output.sink->error());
  RemoveRunOutput(conv);
  static_cast<void>(ReportRunError(conv, kFileError, conv.params.OutputData.view()));  // always 2
}

bool ClaimStatusFile(Conversion& conv) {
  // A signal that came before this waited: it finds the status file as
  // this decides, never the previous run's line still in place.
  struct Release {
    ~Release() { ReleaseStartHold(); }
  } release;
  conv.report.status_claimed = false;
  if (conv.StatusFileName.empty()) return true;
  std::string real = conv.StatusFileName.Resolve(conv.paths);
  if (std::string why = StatusFileRefusal(conv, real); !why.empty()) {
    AddNote(conv, why + ": it is left as it is and nothing is converted");
    conv.report.StatusCode = kFileError;
    return false;
  }
  conv.report.status_claimed = true;
  if (conv.check_only) return true;
  // An interruption from here on says so, even before the old line is gone.
  SetInterruptNote(real, kInterruptedStatus);
  std::string target = FollowLinks(real);
  if (TestRealPath(target) == kPathFile)
    static_cast<void>(RemoveFile(target));   // a failure shows when it is written
  RemoveStaleTemporaries(FolderOf(target));  // what killed runs left beside it
  return true;
}

void PrintBanner(Program& program) {
  Message product("Tarvelle Conversion Filter Version ");
  product.append(QRFX_VERSION);
  program.PrintText("\n");
  BorderLine(program);
  TextLine(program, product.c_str(), true);
  TextLine(program, "", true);
  TextLine(program, "", true);
  TextLine(program, "", true);
  BorderLine(program);
  program.PrintText("\n");
}

void ShowServiceProgress(Conversion& conv) {
  conv.window.ShowProgress({.kind = ProgressKind::kService, .name = conv.params.Service.view()});
}

void ShowSymbolProgress(Conversion& conv, std::string_view symbol) {
  if (conv.params.OutputData.empty()) return;
  if (SameText(symbol, conv.report.LastShownSymbol.view())) return;
  conv.window.ShowProgress({.kind = ProgressKind::kSecurity, .name = symbol});
  conv.report.LastShownSymbol = symbol;
}

void NoteRenamedSymbol(Run& run, std::string_view symbol, std::string_view written_as) {
  AddNote(run, "symbol " + Quoted(symbol) + " is written as " + std::string(written_as) +
                   ", a name that OutputStyle " + std::string(run.params.OutputStyle.view()) + " takes");
}

void NoteDistinctName(Run& run, std::string_view symbol, std::string_view written_as,
                      std::string_view natural, std::string_view holder) {
  AddNote(run, "symbol " + Quoted(symbol) + " is written as " + std::string(written_as) + ": " +
                   std::string(natural) + " is the name of " + Quoted(holder) + " in OutputStyle " +
                   std::string(run.params.OutputStyle.view()));
}

void NoteDistinctFile(Run& run, std::string_view symbol, std::string_view written_to,
                      std::string_view natural, std::string_view holder) {
  AddNote(run, "symbol " + Quoted(symbol) + " is written to " + std::string(written_to) + ": " +
                   std::string(natural) + " is the file of " + Quoted(holder));
}

void WriteStatusFile(Conversion& conv) {
  if (conv.StatusFileName.empty() || conv.check_only) return;
  if (!conv.report.status_claimed && !ClaimStatusFile(conv)) return;
  OutputFile file;
  if (!file.Create(conv.StatusFileName.Resolve(conv.paths))) {
    NoteFileError(conv, "write the status file", conv.StatusFileName.written(), file.error());
    SetInterruptNote({}, {});
    return;
  }
  if (conv.report.StatusCode == 0) conv.report.StatusMessage = "No errors.";
  file.Write(StatusLine(conv.report));
  // Until the line is in place an interruption still writes its own.
  if (!file.Keep()) NoteFileError(conv, "write the status file", conv.StatusFileName.written(), file.error());
  SetInterruptNote({}, {});
}

void SettleInterruptOutcome(const Run& run) {
  const ReportState& r = run.report;
  const int exit_status = r.StatusCode == 0 ? 0 : r.error_number != 0 ? r.error_number : r.StatusCode;
  SetInterruptOutcome(StatusLine(r), exit_status);
}

void FinishRun(Conversion& conv) {
  WriteStatusFile(conv);
  conv.PrintText("\n");
  BorderLine(conv);
  TextLine(conv, "Conversion complete.", false);
  // One file per security: OutputData names their folder or pattern.
  const bool files_written = conv.output.sink->WroteFiles();
  if (!conv.params.OutputData.empty() &&
      (files_written || conv.params.OutputData.Test(conv.paths) == kPathFile)) {
    Message m("Output data is in ");
    m.append(conv.params.OutputData.view());
    m.append(".");
    TextLine(conv, m.c_str(), false);
  }
  BorderLine(conv);
  conv.PrintText("\n");
}

}  // namespace qrfx
