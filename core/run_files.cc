#include "core/run_files.h"

#include <algorithm>

#include "core/conversion.h"
#include "core/output_form.h"
#include "platform/binary_file.h"
#include "platform/file_status.h"
#include "platform/interrupt_cleanup.h"

namespace qrfx {
namespace {

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

bool WritesDatabase(const RunParameters& p) {
  return p.Form.sink == OutputSink::kSqlite || EndsWithIgnoreCase(p.OutputData.view(), ".SQLITE") ||
         EndsWithIgnoreCase(p.OutputData.view(), ".DB");
}

void WriteHeader(Conversion& conv) {
  char header[kMaxHeader];
  conv.output.file.Write(
      std::string_view(header, FormatHeader(conv.params.Form, conv.params.OutputFmt, header)));
}

// Where the symbol goes in the path of a security's file: at a "%s" of
// OutputData, after a folder that OutputData names (with the form's file
// extension) or, when the style asks for one file per security and
// OutputData names a file, before that file's extension. False when
// OutputData names one file for everything.
bool SplitSecurityPath(const Conversion& conv, const std::string& real, std::string& head,
                       std::string& tail) {
  const RunParameters& p = conv.params;
  std::size_t at = real.find("%s");
  if (at == std::string::npos) at = real.find("%S");
  if (at != std::string::npos) {
    head = real.substr(0, at);
    tail = real.substr(at + 2);
    return true;
  }
  const char last = p.OutputData.empty() ? '\0' : p.OutputData.view().back();
  if (last == '\\' || last == '/' || IsDirectory(real)) {
    head = real;
    if (head.empty() || head.back() != '/') head += '/';
    tail = p.Form.extension;
    return true;
  }
  if (!p.Form.per_security) return false;
  std::size_t slash = real.rfind('/');
  std::size_t dot = real.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = real.size();
  head = real.substr(0, dot) + "-";
  tail = real.substr(dot);
  return true;
}

// Copies what the file at path holds into the open output file.
bool CopyInto(FileWriter& out, const std::string& path) {
  BinaryFile kept;
  if (!kept.Open(path)) return false;
  char block[1 << 16];
  for (std::size_t n; (n = kept.Read(block, sizeof block)) > 0;) out.Write(std::string_view(block, n));
  return !out.Failed();
}

// Puts the open security's file with the others that wait for the end of the
// run; a device is written directly and only closed, and a file that a link
// puts on another file system replaces its target at once.
bool StageSecurityFile(OutputStream& out) {
  if (!out.file.ReplacesFile() || !out.staged.CanHold(out.file.target())) return out.file.Keep();
  return out.file.Stage(out.staged.Add(out.file.target()));
}

constexpr char kStandardOutput[] = "standard output";

}  // namespace

int OpenRunOutput(Conversion& conv) {
  const RunParameters& p = conv.params;
  OutputStream& out = conv.output;
  out.file.Discard();
  out.database.reset();
  out.lost = false;
  out.head.clear();
  out.tail.clear();
  out.per_security = false;
  out.security.clear();
  out.created.clear();
  out.staged.Discard();
  out.checked_symbol.clear();
  out.checked_name.clear();
  out.symbol_names.Clear();
  out.file_names.Clear();
  out.header_due = p.OutputData.empty() && p.Form.header;
  if (p.OutputData.empty()) return 0;

  // The output replaces its file only when the run ends; until then the
  // previous one stays as it was.
  std::string target = p.OutputData.Resolve(conv.paths);
  if (conv.check_only) {
    // Only whether it could be written (a security's file as one named
    // "_"); the lines go nowhere.
    std::string head, tail;
    if (!WritesDatabase(p) && SplitSecurityPath(conv, target, head, tail)) target = head + "_" + tail;
    if (int error = CheckCanCreate(target); error != 0) return error;
    return out.file.Create(kNullDevice) ? 0 : out.file.error();
  }
  if (WritesDatabase(p)) {
    auto database = std::make_unique<SqliteOutput>();
    if (!database->Open(target)) {
      AddNote(conv,
              "cannot write \"" + p.OutputData.written() + "\" as a SQLite database: " + database->error());
      return -1;
    }
    out.database = std::move(database);
    return 0;
  }
  if (SplitSecurityPath(conv, target, out.head, out.tail)) {
    out.per_security = true;  // each file opens with its security's first price
    // What killed runs left in the folder, now that their processes are gone.
    RemoveStaleTemporaries(FolderOf(out.head + "_"));
    out.inputs.clear();
    auto add_input = [&](const auto& name) {
      if (!name.empty()) out.inputs.push_back(name.Resolve(conv.paths));
    };
    add_input(p.DnldData);
    add_input(p.TickData);
    add_input(conv.ParameterFileName);
    add_input(conv.StatusFileName);
    return 0;
  }
  if (!out.file.Create(target)) return out.file.error();
  if (out.file.ReplacesFile()) RemoveStaleTemporaries(FolderOf(out.file.target()));
  WriteHeader(conv);
  return 0;
}

SecurityNames::Name& FormSymbolName(Conversion& conv, std::string_view symbol) {
  const SymbolRule rule = conv.params.Form.symbols;
  char natural[kMaxFormSymbol];
  const char* end = AppendFormSymbol(natural, rule, symbol);
  return conv.output.symbol_names.Give(
      symbol, std::string_view(natural, static_cast<std::size_t>(end - natural)),
      [rule](std::string_view name, int n) { return DistinctFormSymbol(rule, name, n); });
}

namespace {

SecurityNames::Name& SecurityFile(OutputStream& out, std::string_view symbol) {
  return out.file_names.Give(symbol, SecurityFileName(symbol), DistinctFileName);
}

}  // namespace

void ReserveSecurityNames(Conversion& conv, std::string_view symbol) {
  if (conv.params.Form.symbols != SymbolRule::kAsIs) FormSymbolName(conv, symbol);
  if (conv.output.per_security) SecurityFile(conv.output, symbol);
}

bool RunOutputIsOpen(const Conversion& conv) {
  const OutputStream& out = conv.output;
  return out.file.IsOpen() || out.per_security || out.database != nullptr;
}

std::int16_t SelectSecurityFile(Conversion& conv, std::string_view symbol) {
  OutputStream& out = conv.output;
  if (out.file.IsOpen() && SameText(symbol, out.security.view())) return 0;
  if (out.file.IsOpen() && !StageSecurityFile(out)) return kFileError;
  SecurityNames::Name& file = SecurityFile(out, symbol);
  const std::string path = out.head + file.name + out.tail;
  if (!file.noted && !file.holder.empty()) {
    file.noted = true;
    auto shown = [&out](std::string_view name) {
      const std::string whole = out.head + std::string(name) + out.tail;
      return whole.substr(whole.rfind('/') + 1);
    };
    NoteDistinctFile(conv, symbol, shown(file.name), shown(SecurityFileName(symbol)), file.holder);
  }
  // A symbol must not make the run replace a file it reads.
  for (const std::string& input : out.inputs)
    if (IsSameFile(path, input)) return kParameterError;
  if (!out.staged.IsOpen() && !out.staged.Open(FolderOf(path))) {
    NoteFileError(conv, "make a folder for the new files beside", path, out.staged.error());
    return kFileError;
  }
  if (!out.file.Create(path)) return kFileError;
  // A symbol that comes back goes on after what the run has written to its
  // file (no two symbols share one).
  if (std::find(out.created.begin(), out.created.end(), path) != out.created.end()) {
    // It waits in the staging folder, or else it is in place already.
    std::string before = out.staged.Latest(out.file.target());
    if (!CopyInto(out.file, before.empty() ? path : before)) return kFileError;
  } else {
    out.created.push_back(path);
    WriteHeader(conv);
  }
  out.security = symbol;
  return 0;
}

void DiscardRunOutput(Conversion& conv) {
  OutputStream& out = conv.output;
  if (out.file.IsOpen()) RemoveRunOutput(conv);
  out.staged.Discard();
  for (const std::string& path : out.created)
    static_cast<void>(RemoveFile(path));  // a fatal error leaves none of them, as for one file
  out.created.clear();
  out.per_security = false;
  if (out.database) {
    out.database->Rollback();
    out.database.reset();
  }
}

std::int16_t CheckWindowOutput(Conversion& conv) {
  if (!conv.params.OutputData.empty() || conv.output.lost) return 0;
  int error = conv.window.WriteError();
  if (error == 0) return 0;
  conv.output.lost = true;
  NoteFileError(conv, "write the price lines to", kStandardOutput, error);
  return ReportRunError(conv, kFileError, kStandardOutput);
}

std::int16_t CloseRunFiles(Conversion& conv) {
  OutputStream& out = conv.output;
  // A signal that waited for the database ends the run before anything is kept.
  if (out.database && InterruptPending()) out.database->Rollback();
  DeferInterrupts();
  // A failure to write out the last block loses the output as surely as a
  // failure in the middle of the run.
  const bool per_security = out.per_security;
  if (out.file.IsOpen() && !(per_security ? StageSecurityFile(out) : out.file.Keep())) ReportLostOutput(conv);
  if (per_security && !out.lost && !out.staged.PutInPlace()) {
    NoteFileError(conv, "put the new files in place of", conv.params.OutputData.written(),
                  out.staged.error());
    ReportLostOutput(conv);
  }
  out.per_security = false;
  if (out.database) {
    const bool kept = out.database->Commit();
    if (!kept)
      AddNote(conv, "cannot keep the prices in \"" + conv.params.OutputData.written() +
                        "\": " + out.database->error());
    out.database.reset();
    if (!kept) ReportLostOutput(conv);
  }
  static_cast<void>(CheckWindowOutput(conv));
  CloseDownloadFile(conv);
  SettleInterruptOutcome(conv);
  ResumeInterrupts();
  return 0;
}

void KeepRunFiles(Conversion& conv) {
  OutputStream& out = conv.output;
  const bool per_security = out.per_security;
  if (out.file.IsOpen() && !(per_security ? StageSecurityFile(out) : out.file.Keep()))
    NoteFileError(conv, "write", conv.params.OutputData.written(), out.file.error());
  if (per_security && !out.staged.PutInPlace())
    NoteFileError(conv, "put the new files in place of", conv.params.OutputData.written(),
                  out.staged.error());
  out.per_security = false;
  // A database keeps whole runs only.
  out.database.reset();
  CloseDownloadFile(conv);
}

PathKind TestPath(const Conversion& conv, std::string_view path) { return conv.paths.Test(path); }

void AppendBackslash(std::string& path) {
  if (path.empty() || path.back() != '\\') path.push_back('\\');
}

}  // namespace qrfx
