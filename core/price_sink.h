#pragma once
// A target that takes a run's price records and keeps them in a format of
// its own (a database directory), put in place whole when the run ends. The
// run opens it through OpenRunOutput, hands it each record from
// EmitPriceRecord and commits or discards it in CloseRunFiles.

#include <string>
#include <string_view>

namespace qrfx {

struct PriceRecord;

class PriceSink {
 public:
  virtual ~PriceSink() = default;
  /// Readies the target at folder (a real path); nothing there changes
  /// before Commit. False with the reason in error().
  [[nodiscard]] virtual bool Open(const std::string& folder) = 0;
  /// The name of a security (its symbol as a price carries it), given before
  /// its prices where the source names its securities.
  virtual void NameSecurity(std::string_view symbol, std::string_view name) = 0;
  /// Takes one price as the output line would have written it.
  [[nodiscard]] virtual bool Write(const PriceRecord& record) = 0;
  /// Puts everything written in place of the target at once.
  [[nodiscard]] virtual bool Commit() = 0;
  /// Leaves the target as it was before Open.
  virtual void Discard() = 0;
  /// Why the last step failed, for a note.
  virtual const std::string& error() const = 0;
};

}  // namespace qrfx
