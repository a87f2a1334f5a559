#pragma once
// Prices into a SQLite database: the table
//   prices(symbol, date, time, open, high, low, close, volume, open_interest)
// keyed on symbol, date and time, with ISO dates (YYYY-MM-DD) and times
// hh:mm:ss ('' for a daily price). A run is one transaction, so a failed or
// killed run leaves the database as it was; a price already stored is
// replaced, so running a conversion again changes nothing. A signal that
// ends the program while the transaction is open waits for the rollback,
// which leaves no journal behind.

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace qrfx {

struct PriceRecord;

class SqliteOutput {
 public:
  SqliteOutput() = default;
  /// Rolls back what was not committed.
  ~SqliteOutput();
  SqliteOutput(const SqliteOutput&) = delete;
  SqliteOutput& operator=(const SqliteOutput&) = delete;

  /// Opens the database (creating it when missing), creates the table when
  /// it has none and begins the run's transaction; false when a step fails.
  bool Open(const std::string& real_path);
  /// Stores one price, replacing a stored one of the same symbol, date and
  /// time; false when it cannot.
  bool Insert(const PriceRecord& record);
  /// Ends the transaction, keeping the run's prices, and closes; false when
  /// they could not be kept.
  bool Commit();
  /// Drops the run's prices and closes; a database file the run created is
  /// removed again.
  void Rollback();
  bool IsOpen() const { return db_ != nullptr; }
  /// SQLite's text for the last failure of Open, Insert or Commit.
  const std::string& error() const { return error_; }

 private:
  bool Execute(const char* sql);
  void CloseDatabase();
  void StopDeferring();
  bool Interrupted();  // rolls back for a signal that waited; false

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::string path_;
  std::string error_;
  bool created_ = false;    ///< The file did not exist before Open.
  bool deferring_ = false;  ///< Signals wait while the transaction is open.
  // The texts bound to the statement live here until the next price.
  char symbol_[80] = {};
  char date_[16] = {};
  char time_[16] = {};
};

}  // namespace qrfx
