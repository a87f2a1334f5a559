#pragma once
// The run's output: the sink its prices go to, the sinks it may choose
// from, and the names the form's naming rule gave.

#include <memory>
#include <string>
#include <vector>

#include "core/bounded_text.h"
#include "core/price_receiver.h"
#include "core/price_sink.h"
#include "core/security_names.h"

namespace qrfx {

struct Conversion;

/// Offers a sink for a run, given the run and the real path of OutputData
/// (empty when there is none): nullptr when the run's prices go elsewhere.
using SinkChoice = std::unique_ptr<PriceSink> (*)(const Conversion& conv, const std::string& target);

struct OutputStream {
  OutputStream();
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  /// Where the run's prices go, chosen by OpenRunOutput; the window before.
  std::unique_ptr<PriceSink> sink;
  BoundedText<79> checked_symbol;  ///< The last symbol checked against the form's naming rule.
  std::string checked_name;        ///< Its name under the rule.
  SecurityNames symbol_names;      ///< Names given under the form's naming rule.
  /// Set by a program that takes the prices itself: they go there instead
  /// of the window (OutputData is empty then).
  PriceReceiver* receiver = nullptr;
  /// The sinks the run's prices may go to, asked in order by OpenRunOutput:
  /// those of the layers above core the run adds (UseSinks), then core's own.
  std::vector<SinkChoice> sinks;
};

}  // namespace qrfx
