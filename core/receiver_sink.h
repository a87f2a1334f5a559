#pragma once
// Prices as records into a program's receiver (see core/price_receiver.h).

#include <memory>
#include <string>

#include "core/price_receiver.h"
#include "core/price_sink.h"

namespace qrfx {

class ReceiverSink final : public PriceSink {
 public:
  /// The receiver a program set as OutputStream::receiver.
  static std::unique_ptr<PriceSink> For(const Conversion& conv, const std::string& target);

  explicit ReceiverSink(PriceReceiver& receiver) : receiver_(&receiver) {}
  /// A part of its own, for a block.
  explicit ReceiverSink(std::unique_ptr<PriceReceiver> part)
      : part_(std::move(part)), receiver_(part_.get()) {}

  int Open(Conversion& /*conv*/, const std::string& /*target*/) override { return 0; }
  bool TakesLines() const override { return false; }
  Status WriteRecord(Conversion& conv, const PriceRecord& record) override;
  bool TakesBlocks() const override { return true; }
  std::unique_ptr<PriceSink> NewPart() const override;
  /// The whole part, whatever the marks: its prices are appended at once.
  PartWritten AppendPart(PriceSink& part, std::size_t from, std::size_t to) override;

 private:
  std::unique_ptr<PriceReceiver> part_;
  PriceReceiver* receiver_;
};

}  // namespace qrfx
