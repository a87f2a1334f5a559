#pragma once
// The prices of a run as columns of numbers, one vector per column, ready
// to become the arrays of a data frame.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/price_receiver.h"

namespace qrfx {

/// numpy's NaT in a datetime64 column.
constexpr std::int64_t kNotATime = INT64_MIN;

/// Nanoseconds from 1970-01-01 to a day (proleptic Gregorian) and a time of
/// day hhmmss (-1 for none); kNotATime when the date is none.
std::int64_t EpochNanoseconds(int year, int month, int day, std::int32_t hhmmss);

class PriceColumns final : public PriceReceiver {
 public:
  void Receive(const PriceRecord& record) override;
  std::unique_ptr<PriceReceiver> NewPart() const override { return std::make_unique<PriceColumns>(); }
  void Append(PriceReceiver& part) override;

  std::size_t size() const { return date.size(); }
  /// Makes room for prices more, so that the columns are not moved as they grow.
  void Reserve(std::size_t prices);

  std::vector<std::int32_t> symbol;  ///< Index into symbols.
  std::vector<std::string> symbols;  ///< In the order they first came.
  std::vector<std::int64_t> date;    ///< Nanoseconds since 1970, with the bar's time.
  std::vector<double> open, high, low, close, open_interest;
  std::vector<std::int64_t> volume;

 private:
  std::int32_t Code(std::string_view name);
  std::unordered_map<std::string, std::int32_t> codes_;
  std::int32_t last_ = -1;
};

}  // namespace qrfx
