#include "core/run_files.h"

#include <algorithm>

#include "core/conversion.h"
#include "core/output_form.h"
#include "platform/file_status.h"

namespace qrfx {
namespace {

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

bool WritesDatabase(const RunParameters& p) {
  return p.Form.sink == OutputSink::kSqlite || EndsWithIgnoreCase(p.OutputData.view(), ".SQLITE") ||
         EndsWithIgnoreCase(p.OutputData.view(), ".DB");
}

// Creates or empties (with append: extends) a file of the run's text
// output; a new file begins with the form's header.
bool OpenOutputFile(Conversion& conv, const std::string& real_path, bool append) {
  FileWriter& file = conv.output.file;
  if (!file.Create(real_path, append)) return false;
  if (!append) {
    char header[kMaxHeader];
    file.Write(std::string_view(header, FormatHeader(conv.params.Form, conv.params.OutputFmt, header)));
  }
  return true;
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
  const char last = p.OutputData.empty() ? '\0' : p.OutputData[p.OutputData.size() - 1];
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

}  // namespace

bool OpenRunOutput(Conversion& conv) {
  const RunParameters& p = conv.params;
  OutputStream& out = conv.output;
  out.file.Close();
  out.database.reset();
  out.real_path.clear();
  out.lost = false;
  out.head.clear();
  out.tail.clear();
  out.per_security = false;
  out.security.clear();
  out.created.clear();
  out.checked_symbol.clear();
  out.warned.clear();
  out.header_due = p.OutputData.empty() && p.Form.header;
  if (p.OutputData.empty()) return true;

  std::string real = conv.paths.Resolve(p.OutputData.view(), p.OutputDataWritten);
  if (WritesDatabase(p)) {
    auto database = std::make_unique<SqliteOutput>();
    if (!database->Open(real)) return false;
    out.database = std::move(database);
    return true;
  }
  if (SplitSecurityPath(conv, real, out.head, out.tail)) {
    out.per_security = true;  // each file opens with its security's first price
    return true;
  }
  if (!OpenOutputFile(conv, real, false)) return false;
  // Only a regular file that this run created or emptied may be deleted
  // again; a device such as /dev/null never is.
  if (out.file.IsRegularFile()) out.real_path = real;
  return true;
}

bool RunOutputIsOpen(const Conversion& conv) {
  const OutputStream& out = conv.output;
  return out.file.IsOpen() || out.per_security || out.database != nullptr;
}

bool SelectSecurityFile(Conversion& conv, std::string_view symbol) {
  OutputStream& out = conv.output;
  if (out.file.IsOpen() && SameText(symbol, out.security.view())) return true;
  if (out.file.IsOpen() && !out.file.Close()) return false;
  std::string path = out.head;
  path += SecurityFileName(symbol).view();
  path += out.tail;
  // A symbol that comes back, or another symbol of the same file name, adds
  // to what the run has written there.
  const bool again = std::find(out.created.begin(), out.created.end(), path) != out.created.end();
  if (!OpenOutputFile(conv, path, again)) return false;
  if (!again) out.created.push_back(path);
  out.security = symbol;
  return true;
}

void DiscardRunOutput(Conversion& conv) {
  OutputStream& out = conv.output;
  if (out.file.IsOpen()) {
    out.file.Close();  // its contents are dropped: a failure to write them out does not matter
    if (!out.real_path.empty()) RemoveFile(out.real_path);
  }
  out.real_path.clear();
  for (const std::string& path : out.created) RemoveFile(path);
  out.created.clear();
  out.per_security = false;
  if (out.database) {
    out.database->Rollback();
    out.database.reset();
  }
}

std::int16_t CloseRunFiles(Conversion& conv) {
  OutputStream& out = conv.output;
  // A failure to write out the last block loses the output as surely as a
  // failure in the middle of the run.
  if (out.file.IsOpen() && !out.file.Close()) ReportLostOutput(conv);
  out.per_security = false;
  if (out.database) {
    const bool kept = out.database->Commit();
    out.database.reset();
    if (!kept) ReportLostOutput(conv);
  }
  CloseDownloadFile(conv);
  return 0;
}

PathKind TestPath(const Conversion& conv, std::string_view path) { return conv.paths.Test(path); }

void AppendBackslash(std::string& path) {
  if (path.empty() || path.back() != '\\') path.push_back('\\');
}

}  // namespace qrfx
