/*
 * Writes prices, and a summary row per security and period, into a SQLite database as one
 * transaction. Open starts the transaction and holds signals back; Commit makes the rows
 * permanent, while Rollback, which the destructor also calls, undoes them and removes a database
 * file that Open created. In between, Insert and InsertSecurity run prepared statements, and
 * ReadHeld loads the newest stored time of each symbol for Holds to compare with. A call that
 * fails in SQLite returns false and leaves the reason in error_.
 */
#include "core/sqlite_output.h"

#include <sqlite3.h>

#include <cstring>

#include "core/output_form.h"
#include "core/price_record.h"
#include "platform/file_status.h"
#include "platform/interrupt_cleanup.h"

namespace qrfx {
namespace {

// A daily price has the time '', not NULL, so it still has a full key, and writing the same
// symbol, date and time again replaces the row.
constexpr const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS prices("
    "symbol TEXT NOT NULL, date TEXT NOT NULL, time TEXT NOT NULL DEFAULT '', "
    "open REAL, high REAL, low REAL, close REAL, volume INTEGER, open_interest REAL, "
    "PRIMARY KEY (symbol, date, time)) WITHOUT ROWID";

// Every value is bound: no text of a price ever becomes part of the SQL.
constexpr const char kInsert[] =
    "INSERT OR REPLACE INTO prices(symbol, date, time, open, high, low, close, volume, open_interest) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

constexpr const char kCreateSecurities[] =
    "CREATE TABLE IF NOT EXISTS securities("
    "symbol TEXT NOT NULL, name TEXT NOT NULL, period TEXT NOT NULL, first TEXT, last TEXT, "
    "records INTEGER, PRIMARY KEY (symbol, period)) WITHOUT ROWID";

// ?7 merges into a row of this run instead of replacing it.
constexpr const char kInsertSecurity[] =
    "INSERT INTO securities(symbol, name, period, first, last, records) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT(symbol, period) DO UPDATE SET "
    "name = CASE WHEN ?7 THEN name ELSE excluded.name END, "
    "first = CASE WHEN ?7 THEN coalesce(min(first, excluded.first), first, excluded.first) "
    "ELSE excluded.first END, "
    "last = CASE WHEN ?7 THEN coalesce(max(last, excluded.last), last, excluded.last) ELSE excluded.last "
    "END, "
    "records = CASE WHEN ?7 THEN records + excluded.records ELSE excluded.records END";

// The newest date and time of each symbol's prices, as "date time".
constexpr char kNewestPrices[] = "SELECT symbol, max(date || ' ' || time) FROM prices GROUP BY symbol";

int Length(const char* begin, const char* end) { return static_cast<int>(end - begin); }

}  // namespace

// Does nothing after a successful Commit, which leaves db_ null.
SqliteOutput::~SqliteOutput() { Rollback(); }

bool SqliteOutput::Open(const std::string& real_path) {
  // Must come before path_ changes, since Rollback may remove the file that path_ names.
  Rollback();
  path_ = real_path;
  constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  created_ = false;
  // The first try goes without the create flag, so that created_ tells a new file from one that
  // was there; Rollback deletes only the former.
  if (sqlite3_open_v2(real_path.c_str(), &db_, kFlags, nullptr) != SQLITE_OK) {
    // SQLite hands out a handle even when opening fails, and it has to be closed too.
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
  // IMMEDIATE takes the write lock here, so a database that stays busy fails the run before any
  // price is written. The table is created inside the transaction and goes with a rollback.
  if (!Execute("BEGIN IMMEDIATE") || !Execute(kCreateTable) ||
      sqlite3_prepare_v3(db_, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK) {
    // Read before Rollback closes the handle that the message belongs to.
    error_ = sqlite3_errmsg(db_);
    Rollback();
    return false;
  }
  // Only this program can roll its transaction back: a signal waits for the
  // next price, or the commit, and the rollback then ends the program.
  DeferInterrupts();
  // Records that one ResumeInterrupts is owed; an Open that failed earlier owes none.
  deferring_ = true;
  return true;
}

bool SqliteOutput::Insert(const PriceRecord& r) {
  if (insert_ == nullptr) return false;
  if (InterruptPending()) return Interrupted();
  // SQLite's texts are UTF-8.
  char* symbol_end = AppendUtf8Symbol(symbol_, r.Symbol.view());
  char* date_end = AppendDate(date_, DateFormat::kIso, r);
  char* time_end = AppendTime(time_, TimeFormat::kColons, r.Time);
  // SQLITE_STATIC makes SQLite keep the pointer without copying, so the three buffers must stay
  // unchanged until the step below has run.
  sqlite3_bind_text(insert_, 1, symbol_, Length(symbol_, symbol_end), SQLITE_STATIC);
  sqlite3_bind_text(insert_, 2, date_, Length(date_, date_end), SQLITE_STATIC);
  sqlite3_bind_text(insert_, 3, time_, Length(time_, time_end), SQLITE_STATIC);
  // A value the input does not hold is NULL, so that no query takes it for 0.
  auto bind_price = [&](int column, std::uint8_t held, double value) {
    // A flag of 0 skips the test, so Close is bound whatever r.Held says.
    if (held != 0 && (r.Held & held) == 0) {
      sqlite3_bind_null(insert_, column);
    } else {
      sqlite3_bind_double(insert_, column, RoundedToFixed4(value));
    }
  };
  bind_price(4, kHeldOpen, r.Open);
  bind_price(5, kHeldHigh, r.High);
  bind_price(6, kHeldLow, r.Low);
  bind_price(7, 0, r.Close);  // always held
  if ((r.Held & kHeldVolume) != 0) {
    sqlite3_bind_int64(insert_, 8, r.Volume);
  } else {
    sqlite3_bind_null(insert_, 8);
  }
  bind_price(9, kHeldOpenInt, r.OpenInt);
  bool stored = sqlite3_step(insert_) == SQLITE_DONE;
  if (!stored) error_ = sqlite3_errmsg(db_);
  // Readies the statement for the next price. Old bindings survive a reset, which is why each
  // column is bound on every path above, NULL included.
  sqlite3_reset(insert_);
  return stored;
}

// The query also sees this transaction's own uncommitted rows, so it has to run before the first
// Insert if held_ is to show only what was there before.
bool SqliteOutput::ReadHeld() {
  held_.clear();
  if (db_ == nullptr) return false;
  sqlite3_stmt* newest = nullptr;
  if (sqlite3_prepare_v2(db_, kNewestPrices, -1, &newest, nullptr) != SQLITE_OK) {
    error_ = sqlite3_errmsg(db_);
    return false;
  }
  int step;
  while ((step = sqlite3_step(newest)) == SQLITE_ROW) {
    auto text = [newest](int column) {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(newest, column));
      return bytes == nullptr
                 ? std::string()
                 : std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(newest, column)));
    };
    held_[text(0)] = text(1);
  }
  if (step != SQLITE_DONE) error_ = sqlite3_errmsg(db_);
  sqlite3_finalize(newest);
  return step == SQLITE_DONE;
}

// True when the record is no newer than its symbol's newest stored price, even if that very record
// is missing. With "2024-03-01 09:30:00" stored, 09:30:00 that day counts as held and 10:00:00
// does not.
bool SqliteOutput::Holds(const PriceRecord& r) const {
  if (held_.empty()) return false;
  char symbol[sizeof symbol_];
  const char* symbol_end = AppendUtf8Symbol(symbol, r.Symbol.view());
  auto found = held_.find(std::string_view(symbol, static_cast<std::size_t>(symbol_end - symbol)));
  if (found == held_.end()) return false;
  // ISO dates and hh:mm:ss times compare as texts; a daily price's time is ''.
  char when[40];
  // Same layout as kNewestPrices builds; the space stays even when the time is empty.
  char* end = AppendDate(when, DateFormat::kIso, r);
  *end++ = ' ';
  end = AppendTime(end, TimeFormat::kColons, r.Time);
  return std::string_view(when, static_cast<std::size_t>(end - when)) <= found->second;
}

bool SqliteOutput::InsertSecurity(const Security& s) {
  if (db_ == nullptr) return false;
  // The table and its statement are made on the first call, so a run without securities adds no
  // such table.
  if (insert_security_ == nullptr &&
      (!Execute(kCreateSecurities) ||
       sqlite3_prepare_v2(db_, kInsertSecurity, -1, &insert_security_, nullptr) != SQLITE_OK)) {
    error_ = sqlite3_errmsg(db_);
    return false;
  }
  auto text = [this](int index, const std::string& value) {
    // Only first and last (4 and 5) may be NULL; the columns before them are NOT NULL and keep an
    // empty text.
    if (value.empty() && index > 3) {
      sqlite3_bind_null(insert_security_, index);
    } else {
      sqlite3_bind_text(insert_security_, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    }
  };
  text(1, s.symbol);
  text(2, s.name);
  text(3, s.period);
  text(4, s.first);
  text(5, s.last);
  if (s.records) {
    sqlite3_bind_int64(insert_security_, 6, static_cast<sqlite3_int64>(*s.records));
  } else {
    sqlite3_bind_null(insert_security_, 6);
  }
  // The line break keeps symbol and period apart in the joined key. The first row of a pair
  // replaces what an earlier run stored, and later ones merge: 100 records, then 50, give 150. An
  // unknown count on either side makes the sum NULL.
  const bool again = !securities_.insert(s.symbol + '\n' + s.period).second;
  sqlite3_bind_int(insert_security_, 7, again ? 1 : 0);
  const bool stored = sqlite3_step(insert_security_) == SQLITE_DONE;
  if (!stored) error_ = sqlite3_errmsg(db_);
  sqlite3_reset(insert_security_);
  return stored;
}

bool SqliteOutput::Commit() {
  if (db_ == nullptr) return false;
  if (InterruptPending()) return Interrupted();
  // Statements must be finalized first: sqlite3_close refuses a connection that still has some.
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  sqlite3_finalize(insert_security_);
  insert_security_ = nullptr;
  if (!Execute("COMMIT")) {
    error_ = sqlite3_errmsg(db_);
    Rollback();
    return false;
  }
  CloseDatabase();
  // Last, so that a waiting signal finds the database committed and closed.
  StopDeferring();
  return true;
}

void SqliteOutput::Rollback() {
  if (db_ == nullptr) return;
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  sqlite3_finalize(insert_security_);
  insert_security_ = nullptr;
  // SQLite may already have rolled back by itself after an error such as a full disk; autocommit
  // is then on again and a ROLLBACK would fail.
  if (!sqlite3_get_autocommit(db_)) Execute("ROLLBACK");
  CloseDatabase();
  if (created_) static_cast<void>(RemoveFile(path_));  // a failure leaves an empty database
  created_ = false;
  // The waiting signal may end the program here, so the rollback and the file's removal have to be
  // done by now.
  StopDeferring();
}

bool SqliteOutput::Interrupted() {
  Rollback();  // the program ends here unless something else still defers the signal
  error_ = "interrupted";
  return false;
}

void SqliteOutput::StopDeferring() {
  if (!deferring_) return;
  // Cleared before resuming, so that each deferral is resumed once.
  deferring_ = false;
  ResumeInterrupts();
}

bool SqliteOutput::Execute(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Callers finalize both statements and end the transaction first. Forgetting securities_ makes the
// next run's first row of a pair replace again.
void SqliteOutput::CloseDatabase() {
  securities_.clear();
  sqlite3_close(db_);
  db_ = nullptr;
}

}  // namespace qrfx
