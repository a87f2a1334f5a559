#pragma once
// Prices into a SQLite database: the table
//   prices(symbol, date, time, open, high, low, close, volume, open_interest)
// keyed on symbol, date and time, with ISO dates (YYYY-MM-DD) and times
// hh:mm:ss ('' for a daily price), NULL for a value the input does not
// hold; a database's listing goes into
//   securities(symbol, name, period, first, last, records)
// keyed on symbol and period. Texts are UTF-8. A run is one transaction, so a
// failed or killed run leaves the database as it was; a price already stored
// is replaced, so running a conversion again changes nothing. A signal that
// ends the program while the transaction is open waits for the rollback,
// which leaves no journal behind.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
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
  /// For an update: reads the newest date and time of each symbol's stored
  /// prices, which Holds then compares with; false when it cannot.
  bool ReadHeld();
  /// True when the database held, before the run, a price of the record's
  /// symbol of the same or a later date and time (after ReadHeld).
  bool Holds(const PriceRecord& record) const;
  /// A security of a database's listing, in UTF-8; an empty date is none.
  struct Security {
    std::string symbol;
    std::string name;
    std::string period;
    std::string first;
    std::string last;
    std::optional<std::uint64_t> records;  ///< None when its price file cannot be read.
  };
  /// Stores a security in the table securities (created when missing),
  /// keyed on symbol and period: a security stored by an earlier run is
  /// replaced; a second one of the same key in this run is merged into the
  /// first (its dates widened, its records added). False when it cannot.
  bool InsertSecurity(const Security& security);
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
  sqlite3_stmt* insert_security_ = nullptr;
  std::set<std::string> securities_;  ///< The keys stored in this run.
  /// Of each symbol held before the run, its newest "date time" (ReadHeld).
  std::map<std::string, std::string, std::less<>> held_;
  std::string path_;
  std::string error_;
  bool created_ = false;    ///< The file did not exist before Open.
  bool deferring_ = false;  ///< Signals wait while the transaction is open.
  // The texts bound to the statement live here until the next price.
  char symbol_[3 * 79 + 1] = {};  // 79 characters in UTF-8
  char date_[16] = {};
  char time_[16] = {};
};

}  // namespace qrfx
