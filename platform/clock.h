#pragma once
// Today's date, from the system or set by a test or the --today switch.

namespace qrfx {

struct CivilDate {
  int year = 1970;  ///< Full year, such as 1996.
  int month = 1;    ///< 1 to 12.
  int day = 1;      ///< 1 to 31.
};

class Clock {
 public:
  virtual ~Clock() = default;
  /// Today's local date.
  virtual CivilDate Today() const = 0;
};

/// The machine's local date.
class SystemClock : public Clock {
 public:
  CivilDate Today() const override;
};

/// A date fixed at construction.
class FixedClock : public Clock {
 public:
  explicit FixedClock(CivilDate date) : date_(date) {}
  CivilDate Today() const override { return date_; }

 private:
  CivilDate date_;
};

}  // namespace qrfx
