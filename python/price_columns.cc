/*
 * Collects prices as parallel columns, where row i of each column belongs to the same price.
 * Receive adds one row, and Append moves another collector's rows to the end and leaves that one
 * empty for reuse. Both number symbols through Code, in order of first arrival. A symbol's number
 * holds only within the object that gave it, so Append translates the numbers it takes over.
 */
#include "python/price_columns.h"

#include <chrono>
#include <limits>

#include "core/price_record.h"
#include "platform/ascii.h"

namespace qrfx {
namespace {

// Gives 0 for a pair that is cut short or not digits; as a month or day, 0 fails the calendar
// check and the date becomes kNotATime.
int TwoDigits(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || !IsAsciiDigit(text[at]) || !IsAsciiDigit(text[at + 1])) return 0;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

}  // namespace

std::int64_t EpochNanoseconds(int year, int month, int day, std::int32_t hhmmss) {
  using namespace std::chrono;
  const year_month_day civil{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(day)}};
  // A download may hold a date that is none, such as 03/75/32: not a time.
  if (!civil.ok()) return kNotATime;
  const sys_days days{civil};
  std::int64_t seconds = static_cast<std::int64_t>(days.time_since_epoch().count()) * 86400;
  // 103045 adds 10 * 3600 + 30 * 60 + 45 = 37845 seconds; a negative time leaves midnight.
  if (hhmmss >= 0) seconds += hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
  return seconds * 1'000'000'000;
}

std::int32_t PriceColumns::Code(std::string_view name) {
  // A run of prices with one symbol skips the map lookup and the string built for it.
  if (last_ >= 0 && symbols[static_cast<std::size_t>(last_)] == name) return last_;
  // The new number is the index the name is about to get in symbols, so the two must grow
  // together.
  auto [at, added] = codes_.try_emplace(std::string(name), static_cast<std::int32_t>(symbols.size()));
  if (added) symbols.emplace_back(name);
  last_ = at->second;
  return last_;
}

void PriceColumns::Reserve(std::size_t prices) {
  const std::size_t n = size() + prices;
  symbol.reserve(n);
  date.reserve(n);
  open.reserve(n);
  high.reserve(n);
  low.reserve(n);
  close.reserve(n);
  open_interest.reserve(n);
  volume.reserve(n);
}

void PriceColumns::Receive(const PriceRecord& r) {
  symbol.push_back(Code(r.Symbol.view()));
  const std::string_view d = r.Date.view();
  date.push_back(EpochNanoseconds(FullYear(r), TwoDigits(d, 0), TwoDigits(d, 3), r.Time));
  // A value the source does not hold is NaN; a volume it lacks is 0, as an
  // integer column has no NaN.
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  auto held = [&r](std::uint8_t value, double price) { return (r.Held & value) != 0 ? price : kNaN; };
  open.push_back(held(kHeldOpen, r.Open));
  high.push_back(held(kHeldHigh, r.High));
  low.push_back(held(kHeldLow, r.Low));
  close.push_back(r.Close);
  open_interest.push_back(held(kHeldOpenInt, r.OpenInt));
  volume.push_back((r.Held & kHeldVolume) != 0 ? r.Volume : 0);
}

void PriceColumns::Append(PriceReceiver& part_in) {
  // The cast relies on part_in being a PriceColumns, the kind NewPart makes.
  auto& part = static_cast<PriceColumns&>(part_in);
  std::vector<std::int32_t> recode(part.symbols.size());
  // With A, B here and B, C in the part, recode is {1, 2}: B keeps its number and C gets the next.
  for (std::size_t i = 0; i < part.symbols.size(); ++i) recode[i] = Code(part.symbols[i]);
  symbol.reserve(symbol.size() + part.symbol.size());
  for (std::int32_t code : part.symbol) symbol.push_back(recode[static_cast<std::size_t>(code)]);
  // The part's memory is given back: a worker's next security may be small.
  auto take = [](auto& to, auto& from) {
    to.insert(to.end(), from.begin(), from.end());
    std::remove_reference_t<decltype(from)>().swap(from);
  };
  take(date, part.date);
  take(open, part.open);
  take(high, part.high);
  take(low, part.low);
  take(close, part.close);
  take(open_interest, part.open_interest);
  take(volume, part.volume);
  std::vector<std::int32_t>().swap(part.symbol);
  // These three are reset together: with last_ left at 0 or more, Code would index the emptied
  // symbols.
  part.symbols.clear();
  part.codes_.clear();
  part.last_ = -1;
}

}  // namespace qrfx
