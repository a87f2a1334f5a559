#pragma once
// A reader fed from a string, without a run or a folder: the prices it
// emits are kept as short text lines ("SYMBOL DATE close high low volume
// held"), its notes as they come.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/reader_context.h"
#include "core/run_report.h"
#include "platform/clock.h"

namespace qrfx::test {

class StringReading final : public ReaderOutput {
 public:
  explicit StringReading(std::string input, CivilDate today = {1996, 3, 15})
      : clock_(today), lines_(std::move(input)) {}

  RunParameters params;
  FieldTable fields;
  PriceRecord price;
  std::vector<std::string> prices;
  std::vector<std::string> notes;
  /// Emit fails (as a failed write does) from this price on; -1 never.
  int fail_from = -1;

  /// Runs the reader over the input; its result.
  Status Read(Status (*reader)(ReaderContext&)) {
    ReaderContext ctx{lines_, fields, price, *this, params, clock_};
    return reader(ctx);
  }
  LineSource& lines() { return lines_; }
  const Clock& clock() const { return clock_; }

  Status Emit(PriceRecord& r) override {
    if (fail_from >= 0 && static_cast<int>(prices.size()) >= fail_from) return Status::FromCode(kFileError);
    char text[160];
    std::snprintf(text, sizeof text, " %g %g %g %lld %d", r.Close, r.High, r.Low,
                  static_cast<long long>(r.Volume), r.Held);
    prices.push_back(std::string(r.Symbol.view()) + " " + std::string(r.Date.view()) + text);
    return {};
  }
  void Note(std::string text) override { notes.push_back(std::move(text)); }

 private:
  FixedClock clock_;
  StringLines lines_;
};

/// The prices a reader emits from input, BegDate set as the run sets it.
inline std::vector<std::string> ReadPrices(Status (*reader)(ReaderContext&), std::string input,
                                           std::string_view beg_date = "") {
  StringReading reading(std::move(input));
  reading.params.BegDate = beg_date;
  NormalizeDate(reading.params.BegDate, "", FixedClock({1996, 3, 15}));
  static_cast<void>(reading.Read(reader));
  return reading.prices;
}

/// An input and the prices a reader emits from it.
struct PricesCase {
  std::string input;
  std::vector<std::string> prices;
};

/// Checks each case with ReadPrices.
inline void ExpectPrices(Status (*reader)(ReaderContext&), std::initializer_list<PricesCase> cases,
                         std::string_view beg_date) {
  for (const PricesCase& c : cases) EXPECT_EQ(ReadPrices(reader, c.input, beg_date), c.prices) << c.input;
}

/// Checks that a write failing at the second price ends the reading there
/// with the failure as its result.
inline void ExpectFailedWriteEndsReading(Status (*reader)(ReaderContext&), const std::string& input,
                                         std::string_view beg_date) {
  StringReading reading(input);
  reading.params.BegDate = beg_date;
  reading.fail_from = 1;
  EXPECT_EQ(reading.Read(reader).code(), kFileError) << input;
  EXPECT_EQ(reading.prices.size(), 1u) << input;
}

}  // namespace qrfx::test
