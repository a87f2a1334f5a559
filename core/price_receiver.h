#pragma once
// A receiver takes a run's price records instead of their output lines: a
// program that links the converter gets the prices as numbers.

#include <memory>

namespace qrfx {

struct PriceRecord;

class PriceReceiver {
 public:
  virtual ~PriceReceiver() = default;
  /// Takes one price as the output line would have written it (its period
  /// and dates selected, its symbol upper-cased).
  virtual void Receive(const PriceRecord& record) = 0;
  /// An empty receiver of the same kind, for a part of the run converted on
  /// another thread.
  virtual std::unique_ptr<PriceReceiver> NewPart() const = 0;
  /// Takes over what a part received, after what this one holds, and leaves
  /// the part empty.
  virtual void Append(PriceReceiver& part) = 0;
};

}  // namespace qrfx
