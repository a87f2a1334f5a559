/*
 * Carries a run's prices into a SqliteOutput, whose open transaction lasts as long as the run.
 * Open must succeed before WriteRecord, which uses the database without a null check; Keep or
 * Discard then ends the transaction and releases the object. Failures become notes on the
 * conversion with SQLite's own text.
 */
#include "core/sqlite_sink.h"

#include "core/conversion.h"
#include "core/output_form.h"
#include "core/run_files.h"
#include "core/run_report.h"
#include "platform/interrupt_cleanup.h"

namespace qrfx {
namespace {

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  // The size test comes first because the subtraction is unsigned and would wrap for a text
  // shorter than the suffix. For "a.db" and ".DB" the tail starts at 4 - 3 = 1.
  return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

bool WritesDatabase(const RunParameters& p) {
  return p.form.sink == OutputSink::kSqlite || EndsWithIgnoreCase(p.OutputData.view(), ".SQLITE") ||
         EndsWithIgnoreCase(p.OutputData.view(), ".DB");
}

std::unique_ptr<PriceSink> SqliteSink::For(const Conversion& conv, const std::string& /*target*/) {
  if (!WritesDatabase(conv.params)) return nullptr;
  return std::make_unique<SqliteSink>();
}

int SqliteSink::Open(Conversion& conv, const std::string& target) {
  auto database = std::make_unique<SqliteOutput>();
  if (!database->Open(target)) {
    AddNote(conv, "cannot write \"" + conv.params.OutputData.written() +
                      "\" as a SQLite database: " + database->error());
    return -1;
  }
  if (conv.params.Update && !database->ReadHeld()) {
    AddNote(conv, "cannot read the prices \"" + conv.params.OutputData.written() +
                      "\" holds to update it: " + database->error());
    database->Rollback();
    return -1;
  }
  // Handed over only after the steps above succeeded, so IsOpen stays false when Open fails.
  database_ = std::move(database);
  return 0;
}

Status SqliteSink::WriteRecord(Conversion& conv, const PriceRecord& record) {
  if (database_->Insert(record)) return {};
  AddNote(conv,
          "cannot store a price in \"" + conv.params.OutputData.written() + "\": " + database_->error());
  return LoseRunOutput(conv);
}

void SqliteSink::YieldToInterrupt() {
  if (database_ && InterruptPending()) database_->Rollback();
}

bool SqliteSink::Keep(Conversion& conv) {
  if (!database_) return true;
  const bool kept = database_->Commit();
  if (!kept)
    AddNote(conv,
            "cannot keep the prices in \"" + conv.params.OutputData.written() + "\": " + database_->error());
  // Released even after a failed commit, but not before the note is built, since the error text
  // belongs to this object.
  database_.reset();
  return kept;
}

void SqliteSink::Discard() {
  if (!database_) return;
  database_->Rollback();
  database_.reset();
}

}  // namespace qrfx
