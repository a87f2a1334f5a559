#include "core/security_files_sink.h"

#include <algorithm>

#include "core/conversion.h"
#include "core/output_form.h"
#include "core/run_files.h"
#include "core/run_report.h"
#include "platform/binary_file.h"
#include "platform/file_status.h"

namespace qrfx {
namespace {

// Copies what the file at path holds into the open output file.
bool CopyInto(FileWriter& out, const std::string& path) {
  BinaryFile kept;
  if (!kept.Open(path)) return false;
  char block[1 << 16];
  for (std::size_t n; (n = kept.Read(block, sizeof block)) > 0;) out.Write(std::string_view(block, n));
  return !out.Failed();
}

}  // namespace

bool SplitSecurityPath(const RunSettings& settings, const std::string& real, std::string& head,
                       std::string& tail) {
  const RunParameters& p = settings.params;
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
    tail = p.form.extension;
    return true;
  }
  if (!p.form.per_security) return false;
  std::size_t slash = real.rfind('/');
  std::size_t dot = real.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = real.size();
  head = real.substr(0, dot) + "-";
  tail = real.substr(dot);
  return true;
}

std::unique_ptr<PriceSink> SecurityFilesSink::For(const Conversion& conv, const std::string& target) {
  std::string head, tail;
  if (!SplitSecurityPath(conv, target, head, tail)) return nullptr;
  return std::make_unique<SecurityFilesSink>(std::move(head), std::move(tail));
}

int SecurityFilesSink::Open(Conversion& conv, const std::string& /*target*/) {
  open_ = true;  // each file opens with its security's first price
  // What killed runs left in the folder, now that their processes are gone.
  RemoveStaleTemporaries(FolderOf(head_ + "_"));
  inputs_.clear();
  auto add_input = [&](const auto& name) {
    if (!name.empty()) inputs_.push_back(name.Resolve(conv.paths));
  };
  add_input(conv.params.DnldData);
  add_input(conv.params.TickData);
  add_input(conv.ParameterFileName);
  add_input(conv.StatusFileName);
  return 0;
}

SecurityNames::Name& SecurityFilesSink::FileName(std::string_view symbol) {
  return file_names_.Give(symbol, SecurityFileName(symbol), DistinctFileName);
}

void SecurityFilesSink::ProtectInput(const std::string& real_path) {
  if (open_) inputs_.push_back(real_path);
}

void SecurityFilesSink::ReserveSecurity(std::string_view symbol) {
  if (open_) FileName(symbol);
}

// Puts the open security's file with the others that wait for the end of the
// run (unless an update added nothing to it); a device is written directly and only closed, and a file that a
// link puts on another file system replaces its target at once.
bool SecurityFilesSink::StageFile() {
  // A file an update adds nothing to stays as it is.
  if (AddsNothing()) {
    file_.Discard();
    return true;
  }
  if (!file_.ReplacesFile() || !staged_.CanHold(file_.target())) return file_.Keep();
  return file_.Stage(staged_.Add(file_.target()));
}

Status SecurityFilesSink::StartSecurity(Conversion& conv, std::string_view symbol) {
  if (file_.IsOpen() && SameText(symbol, security_.view())) return {};
  if (file_.IsOpen() && !StageFile()) return LoseRunOutput(conv);
  SecurityNames::Name& file = FileName(symbol);
  const std::string path = head_ + file.name + tail_;
  if (!file.noted && !file.holder.empty()) {
    file.noted = true;
    auto shown = [this](std::string_view name) {
      const std::string whole = head_ + std::string(name) + tail_;
      return whole.substr(whole.rfind('/') + 1);
    };
    NoteDistinctFile(conv, symbol, shown(file.name), shown(SecurityFileName(symbol)), file.holder);
  }
  // A symbol must not make the run replace a file it reads.
  for (const std::string& input : inputs_)
    if (IsSameFile(path, input)) return ReportRunError(conv, kParameterError, "Output Data");
  if (!staged_.IsOpen() && !staged_.Open(FolderOf(path))) {
    NoteFileError(conv, "make a folder for the new files beside", path, staged_.error());
    return LoseRunOutput(conv);
  }
  if (!file_.Create(path)) return LoseRunOutput(conv);
  // A symbol that comes back goes on after what the run has written to its
  // file (no two symbols share one).
  if (std::find(created_.begin(), created_.end(), path) != created_.end()) {
    // It waits in the staging folder, or else it is in place already.
    const std::string before = staged_.Latest(file_.target());
    if (!CopyInto(file_, before.empty() ? path : before)) return LoseRunOutput(conv);
    held_ = held_files_[path];
    kept_target_ = false;
  } else {
    created_.push_back(path);
    if (!BeginFile(conv)) return LoseRunOutput(conv);
    held_files_[path] = held_;
    if (kept_target_) updated_.push_back(path);
  }
  security_ = symbol;
  return {};
}

bool SecurityFilesSink::Keep(Conversion& conv) {
  if (!open_) return true;
  // A failure to write out the last file loses the output as surely as a
  // failure in the middle of the run.
  if (file_.IsOpen() && !StageFile()) return false;
  if (!staged_.PutInPlace()) {
    NoteFileError(conv, "put the new files in place of", conv.params.OutputData.written(), staged_.error());
    return false;
  }
  open_ = false;
  return true;
}

void SecurityFilesSink::KeepWritten(Conversion& conv) {
  if (!open_) return;
  if (file_.IsOpen() && !StageFile())
    NoteFileError(conv, "write", conv.params.OutputData.written(), file_.error());
  if (!staged_.PutInPlace())
    NoteFileError(conv, "put the new files in place of", conv.params.OutputData.written(), staged_.error());
  open_ = false;
}

void SecurityFilesSink::Discard() {
  if (file_.IsOpen()) DropFile();
  staged_.Discard();
  // A fatal error leaves none of them, as for one file, but the files an
  // update was adding to stay as they were.
  for (const std::string& path : created_)
    if (std::find(updated_.begin(), updated_.end(), path) == updated_.end())
      static_cast<void>(RemoveFile(path));
  created_.clear();
  updated_.clear();
  open_ = false;
}

void SecurityFilesSink::Abandon() {
  file_.Discard();
  open_ = false;  // the securities' files already in place stay
}

}  // namespace qrfx
