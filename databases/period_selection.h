#pragma once
// Thinning one security's daily prices to weekly or monthly ones, and the
// date rules the database readers share.

#include <cstdint>
#include <string_view>

#include "core/dates.h"
#include "core/price_record.h"
#include "core/status.h"

namespace qrfx {

class ReaderOutput;
struct RunParameters;

/// The period selection of one security, fed its prices in date order.
/// For a form that keeps one price a day, a day of several prices (intraday
/// bars) is first its last price, a daily one; the frequency then selects
/// among the days.
class PeriodSelection {
 public:
  /// The prices go to output at the parameters' Frequency ("M" monthly, "W"
  /// weekly, anything else daily, upper-cased here) and in their form's
  /// days. The first held price is an empty record dated 00/00/00.
  PeriodSelection(ReaderOutput& output, const RunParameters& params);

  /// Offers the next price of the security; emits what the frequency asks for
  /// (current, or the price held since the last change). Not ok when a
  /// write failed.
  Status Offer(PriceRecord& current);

  /// The end of the security: the last day's price where days are kept
  /// whole; monthly, the first price of the last month seen (not yet
  /// written); weekly, the last price offered when it wrote nothing (the
  /// week in progress ends with it).
  Status Finish();

 private:
  Status OfferDay(PriceRecord& day);

  ReaderOutput& output_;
  char frequency_;
  bool one_a_day_;
  PriceRecord held_;
  PriceRecord last_offered_;
  PriceRecord day_;  ///< The last price of the day in progress, one_a_day_ only.
  bool day_open_ = false;
  bool offered_ = false;
  bool output_flag_ = false;
};

/// The window bound of a date text mm/dd/yy, as the databases store dates:
/// (full year - 1900) * 10000 + mm * 100 + dd. The full year keeps the
/// century of written (the date as the parameter file gave it) when that
/// writes its year with four digits; otherwise yy of 50 or less is 20yy.
long DatabaseDateBound(std::string_view date_text, std::string_view written = {});

/// The year of a date text when it is written with four digits (the third
/// group of digits, or the first four of yyyymmdd); -1 otherwise.
long FourDigitYear(std::string_view written);

/// The date text of a stored date value (yyy mm dd, yyy = year - 1900),
/// written with the last two digits of the year.
void FormatDatabaseDate(float date, DateText& out);

/// The price's Date (as FormatDatabaseDate writes it) and its full Year
/// from a stored date value.
void SetDatabaseDate(float date, PriceRecord& price);

/// Dates above this stored value are passed over.
constexpr float kLastDatabaseDate = 99991232.0f;

}  // namespace qrfx
