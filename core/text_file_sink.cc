#include "core/text_file_sink.h"

#include <algorithm>
#include <cstring>

#include "core/conversion.h"
#include "core/output_form.h"
#include "core/run_files.h"
#include "core/run_report.h"
#include "platform/file_status.h"

namespace qrfx {

std::unique_ptr<PriceSink> TextFileSink::For(const Conversion& /*conv*/, const std::string& /*target*/) {
  return std::make_unique<TextFileSink>();
}

int TextFileSink::Open(Conversion& conv, const std::string& target) {
  if (!file_.Create(target)) return file_.error();
  if (file_.ReplacesFile()) RemoveStaleTemporaries(FolderOf(file_.target()));
  if (header_ && !BeginFile(conv)) return -1;
  return 0;
}

bool TextFileSink::BeginFile(Conversion& conv) {
  kept_target_ = added_ = false;
  held_.reset();
  if (!conv.params.Update || !file_.ReplacesFile()) {
    WriteHeader(conv);
    return true;
  }
  std::string held_bytes;
  if (!ReadHeldFile(file_.target(), held_bytes)) {
    AddNote(conv, "cannot read \"" + file_.target() + "\" to update it");
    file_.Discard();
    return false;
  }
  auto held = std::make_shared<HeldPrices>(conv.params.form, conv.params.OutputFmt);
  held->Read(held_bytes);
  held_ = std::move(held);
  if (held_bytes.empty()) {
    WriteHeader(conv);
    return true;
  }
  // The new lines follow the old ones, whose last line is ended if it was not.
  file_.Write(held_bytes);
  if (held_bytes.back() != '\n') file_.Write(conv.params.form.crlf ? "\r\n" : "\n");
  kept_target_ = true;
  return true;
}

void TextFileSink::WriteHeader(const Conversion& conv) {
  char header[kMaxHeader];
  file_.Write(std::string_view(header, FormatHeader(conv.params.form, conv.params.OutputFmt, header)));
}

char* TextFileSink::LineRoom() {
  room_ = file_.Reserve(kMaxOutputLine);
  return room_;
}

Status TextFileSink::WriteLine(Conversion& conv, char* line, std::size_t n) {
  const bool in_room = line == room_ && room_ != nullptr;
  room_ = nullptr;
  added_ = true;
  if (conv.params.form.crlf && std::memchr(line, '\n', n) != nullptr) {
    // A symbol from a database file may hold a line feed: the output is a
    // text file, so every line feed is written as CR LF.
    char copy[kMaxOutputLine];
    std::memcpy(copy, line, n);
    copy[n++] = '\n';
    file_.WriteText(std::string_view(copy, n));
  } else {
    if (conv.params.form.crlf) line[n++] = '\r';
    line[n++] = '\n';
    if (in_room) {
      file_.Commit(n);
    } else {
      file_.Write(std::string_view(line, n));
    }
  }
  if (file_.Failed()) return LoseRunOutput(conv);
  return {};
}

bool TextFileSink::Keep(Conversion& /*conv*/) {
  if (!file_.IsOpen()) return true;
  // An update that adds nothing leaves the target untouched.
  if (AddsNothing()) {
    file_.Discard();
    return true;
  }
  return file_.Keep();
}

void TextFileSink::KeepWritten(Conversion& conv) {
  if (file_.IsOpen() && !file_.Keep())
    NoteFileError(conv, "write", conv.params.OutputData.written(), file_.error());
}

void TextFileSink::Discard() {
  if (file_.IsOpen()) DropFile();
}

void TextFileSink::DropFile() {
  // A fatal error leaves no output, not even the previous run's; but what
  // an update was adding to stays as it was.
  const bool replaces = file_.ReplacesFile() && !kept_target_;
  file_.Discard();
  if (replaces) static_cast<void>(RemoveFile(file_.target()));  // often there was none
}

std::unique_ptr<PriceSink> TextFileSink::NewPart() const {
  auto part = std::make_unique<TextFileSink>(false);
  part->file_.CollectInMemory();
  part->held_ = held_;  // read-only from now on
  return part;
}

PartWritten TextFileSink::AppendPart(PriceSink& part, std::size_t from, std::size_t to) {
  // Parts are made by NewPart, so of this kind.
  const std::string_view out = static_cast<TextFileSink&>(part).file_.Collected().substr(0, to);
  std::size_t written = from;
  if (to > from) added_ = true;
  while (written < out.size()) {
    if (file_.Room() < kMaxOutputLine && !file_.Flush()) {
      static_cast<void>(file_.Close());
      const auto lines = std::count(out.begin() + static_cast<std::ptrdiff_t>(from),
                                    out.begin() + static_cast<std::ptrdiff_t>(written), '\n');
      return {.failed = true, .end = written, .lines = lines};
    }
    // Every line that starts within limit fits without writing out first.
    const std::size_t limit = written + (file_.Room() - kMaxOutputLine);
    std::size_t end = out.size();
    if (limit < out.size()) {
      const void* nl = std::memchr(out.data() + limit, '\n', out.size() - limit);
      if (nl != nullptr) end = static_cast<std::size_t>(static_cast<const char*>(nl) - out.data()) + 1;
    }
    file_.Write(out.substr(written, end - written));
    written = end;
  }
  return {.end = out.size()};
}

}  // namespace qrfx
