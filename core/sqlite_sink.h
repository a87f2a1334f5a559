#pragma once
// Prices as rows of a SQLite database (see core/sqlite_output.h): the run is
// one transaction, committed when it ends as it should.

#include <memory>
#include <string>

#include "core/price_sink.h"
#include "core/sqlite_output.h"

namespace qrfx {

struct RunParameters;

/// True when the run writes a database: a SQLite form, or OutputData ending
/// in .sqlite or .db.
bool WritesDatabase(const RunParameters& params);

class SqliteSink final : public PriceSink {
 public:
  static std::unique_ptr<PriceSink> For(const Conversion& conv, const std::string& target);

  int Open(Conversion& conv, const std::string& target) override;
  bool IsOpen() const override { return database_ != nullptr; }
  bool TakesLines() const override { return false; }
  Status WriteRecord(Conversion& conv, const PriceRecord& record) override;
  bool Holds(const PriceRecord& record, std::string_view /*line*/) const override {
    return database_->Holds(record);
  }
  /// A signal that waited for the transaction rolls it back and ends the run.
  void YieldToInterrupt() override;
  /// Commits the transaction.
  bool Keep(Conversion& conv) override;
  /// A database keeps whole runs only: rolled back.
  void KeepWritten(Conversion& /*conv*/) override { database_.reset(); }
  void Discard() override;

 private:
  std::unique_ptr<SqliteOutput> database_;
};

}  // namespace qrfx
