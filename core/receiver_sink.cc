/*
 * Passes price records to a receiver the program supplies, and lets blocks fill receivers of their
 * own that AppendPart adds to it.
 */
#include "core/receiver_sink.h"

#include "core/conversion.h"

namespace qrfx {

std::unique_ptr<PriceSink> ReceiverSink::For(const Conversion& conv, const std::string& /*target*/) {
  // Null makes the run ask its next sink.
  if (conv.output.receiver == nullptr) return nullptr;
  return std::make_unique<ReceiverSink>(*conv.output.receiver);
}

Status ReceiverSink::WriteRecord(Conversion& /*conv*/, const PriceRecord& record) {
  receiver_->Receive(record);
  return {};
}

std::unique_ptr<PriceSink> ReceiverSink::NewPart() const {
  return std::make_unique<ReceiverSink>(receiver_->NewPart());
}

PartWritten ReceiverSink::AppendPart(PriceSink& part, std::size_t /*from*/, std::size_t to) {
  // Parts are made by NewPart, so of this kind.
  receiver_->Append(*static_cast<ReceiverSink&>(part).receiver_);
  // The part went over whole, so the mark counts as reached.
  return {.end = to};
}

}  // namespace qrfx
