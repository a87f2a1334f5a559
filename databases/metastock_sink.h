#pragma once
// Prices as a MetaStock data directory (see databases/metastock_writer.h):
// the directory is built beside OutputData and takes its place whole when
// the run ends as it should; any other end leaves the previous one as it was.
// An update adds the newer prices to the directory there.

#include <memory>
#include <string>
#include <string_view>

#include "core/price_sink.h"
#include "databases/metastock_writer.h"

namespace qrfx {

class MetaStockSink final : public PriceSink {
 public:
  /// The run's sink when its form is a MetaStock directory.
  static std::unique_ptr<PriceSink> For(const Conversion& conv, const std::string& target);

  explicit MetaStockSink(char frequency) : writer_(frequency) {}

  int Open(Conversion& conv, const std::string& target) override;
  bool IsOpen() const override { return open_; }
  void NameSecurity(std::string_view symbol, std::string_view name) override;
  bool TakesLines() const override { return false; }
  Status WriteRecord(Conversion& conv, const PriceRecord& record) override;
  /// In an update, true when the directory holds the price already.
  bool Holds(const PriceRecord& record, std::string_view /*line*/) const override {
    return writer_.Holds(record);
  }
  /// A signal that waited ends the run with the previous directory in place.
  void YieldToInterrupt() override;
  /// Puts the new directory in place of the old.
  bool Keep(Conversion& conv) override;
  /// A directory keeps whole runs only: nothing is put in place.
  void KeepWritten(Conversion& /*conv*/) override { Discard(); }
  void Discard() override;
  void CloseFailed() override { Discard(); }
  void DropFile() override { Discard(); }
  /// True when the directory OutputData names is there.
  bool WroteFiles() const override;

 private:
  MetaStockWriter writer_;
  std::string target_;
  bool open_ = false;
};

}  // namespace qrfx
