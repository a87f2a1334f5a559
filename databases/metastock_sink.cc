/*
 * Connects the conversion's price output to a MetaStockWriter: it opens the writer on the target,
 * passes names and prices through, and turns the writer's errors into notes and return codes. Open
 * must come first, since names given before it are dropped. open_ tells whether a directory is
 * still being built; Keep and Discard clear it, so whichever comes first settles the outcome.
 */
#include "databases/metastock_sink.h"

#include "core/conversion.h"
#include "core/output_form.h"
#include "core/run_files.h"
#include "core/run_report.h"
#include "platform/file_status.h"
#include "platform/interrupt_cleanup.h"

namespace qrfx {

std::unique_ptr<PriceSink> MetaStockSink::For(const Conversion& conv, const std::string& /*target*/) {
  if (conv.params.form.sink != OutputSink::kMetaStock) return nullptr;
  return std::make_unique<MetaStockSink>(conv.params.Frequency);
}

int MetaStockSink::Open(Conversion& conv, const std::string& target) {
  // Trailing slashes go, so out// is written as out, but a lone / stays.
  target_ = target;
  while (target_.size() > 1 && target_.back() == '/') target_.pop_back();
  open_ = writer_.Open(target_, conv.params.Update);
  if (open_) return 0;
  AddNote(conv, "cannot write \"" + conv.params.OutputData.written() +
                    "\" as a MetaStock directory: " + writer_.error());
  return -1;
}

void MetaStockSink::NameSecurity(std::string_view symbol, std::string_view name) {
  if (open_) writer_.NameSecurity(symbol, name);
}

Status MetaStockSink::WriteRecord(Conversion& conv, const PriceRecord& record) {
  if (writer_.Write(record)) return {};
  AddNote(conv, "cannot store a price in \"" + conv.params.OutputData.written() + "\": " + writer_.error());
  return LoseRunOutput(conv);
}

void MetaStockSink::YieldToInterrupt() {
  if (InterruptPending()) Discard();
}

bool MetaStockSink::Keep(Conversion& conv) {
  if (!open_) return true;
  // Cleared before the commit, so a failed one must discard through writer_: this class's own
  // Discard would return at once.
  open_ = false;
  if (writer_.Commit()) {
    for (const std::string& note : writer_.notes()) AddNote(conv, note);
    return true;
  }
  AddNote(conv, "cannot put the MetaStock directory in place of \"" + conv.params.OutputData.written() +
                    "\": " + writer_.error());
  writer_.Discard();
  return false;
}

void MetaStockSink::Discard() {
  if (!open_) return;
  writer_.Discard();
  open_ = false;
}

bool MetaStockSink::WroteFiles() const { return !target_.empty() && IsDirectory(target_); }

}  // namespace qrfx
