#include "core/sqlite_output.h"

#include <sqlite3.h>

#include <cstring>

#include "core/output_form.h"
#include "core/price_record.h"
#include "platform/file_status.h"
#include "platform/interrupt_cleanup.h"

namespace qrfx {
namespace {

constexpr const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS prices("
    "symbol TEXT NOT NULL, date TEXT NOT NULL, time TEXT NOT NULL DEFAULT '', "
    "open REAL, high REAL, low REAL, close REAL, volume INTEGER, open_interest REAL, "
    "PRIMARY KEY (symbol, date, time)) WITHOUT ROWID";

// Every value is bound: no text of a price ever becomes part of the SQL.
constexpr const char kInsert[] =
    "INSERT OR REPLACE INTO prices(symbol, date, time, open, high, low, close, volume, open_interest) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

int Length(const char* begin, const char* end) { return static_cast<int>(end - begin); }

}  // namespace

SqliteOutput::~SqliteOutput() { Rollback(); }

bool SqliteOutput::Open(const std::string& real_path) {
  Rollback();
  path_ = real_path;
  constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  created_ = false;
  if (sqlite3_open_v2(real_path.c_str(), &db_, kFlags, nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    created_ = true;
    if (sqlite3_open_v2(real_path.c_str(), &db_, kFlags | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      error_ = sqlite3_errmsg(db_);
      sqlite3_close(db_);
      db_ = nullptr;
      return false;
    }
  }
  // Another program reading the database holds it only briefly.
  sqlite3_busy_timeout(db_, 5000);
  // A run's pages stay in memory (up to 64 MiB) until it commits.
  Execute("PRAGMA cache_size = -65536");
  if (!Execute("BEGIN IMMEDIATE") || !Execute(kCreateTable) ||
      sqlite3_prepare_v3(db_, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK) {
    error_ = sqlite3_errmsg(db_);
    Rollback();
    return false;
  }
  // Only this program can roll its transaction back: a signal waits for the
  // next price, or the commit, and the rollback then ends the program.
  DeferInterrupts();
  deferring_ = true;
  return true;
}

bool SqliteOutput::Insert(const PriceRecord& r) {
  if (insert_ == nullptr) return false;
  if (InterruptPending()) return Interrupted();
  std::string_view symbol = r.Symbol.view();
  std::memcpy(symbol_, symbol.data(), symbol.size());
  char* date_end = AppendDate(date_, DateFormat::kIso, r);
  char* time_end = AppendTime(time_, TimeFormat::kColons, r.Time);
  sqlite3_bind_text(insert_, 1, symbol_, static_cast<int>(symbol.size()), SQLITE_STATIC);
  sqlite3_bind_text(insert_, 2, date_, Length(date_, date_end), SQLITE_STATIC);
  sqlite3_bind_text(insert_, 3, time_, Length(time_, time_end), SQLITE_STATIC);
  sqlite3_bind_double(insert_, 4, RoundedToFixed4(r.Open));
  sqlite3_bind_double(insert_, 5, RoundedToFixed4(r.High));
  sqlite3_bind_double(insert_, 6, RoundedToFixed4(r.Low));
  sqlite3_bind_double(insert_, 7, RoundedToFixed4(r.Close));
  sqlite3_bind_int64(insert_, 8, r.Volume);
  sqlite3_bind_double(insert_, 9, RoundedToFixed4(r.OpenInt));
  bool stored = sqlite3_step(insert_) == SQLITE_DONE;
  if (!stored) error_ = sqlite3_errmsg(db_);
  sqlite3_reset(insert_);
  return stored;
}

bool SqliteOutput::Commit() {
  if (db_ == nullptr) return false;
  if (InterruptPending()) return Interrupted();
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (!Execute("COMMIT")) {
    error_ = sqlite3_errmsg(db_);
    Rollback();
    return false;
  }
  CloseDatabase();
  StopDeferring();
  return true;
}

void SqliteOutput::Rollback() {
  if (db_ == nullptr) return;
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (!sqlite3_get_autocommit(db_)) Execute("ROLLBACK");
  CloseDatabase();
  if (created_) static_cast<void>(RemoveFile(path_));  // a failure leaves an empty database
  created_ = false;
  StopDeferring();
}

bool SqliteOutput::Interrupted() {
  Rollback();  // the program ends here unless something else still defers the signal
  error_ = "interrupted";
  return false;
}

void SqliteOutput::StopDeferring() {
  if (!deferring_) return;
  deferring_ = false;
  ResumeInterrupts();
}

bool SqliteOutput::Execute(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqliteOutput::CloseDatabase() {
  sqlite3_close(db_);
  db_ = nullptr;
}

}  // namespace qrfx
