#pragma once
// What a database reader shows while it runs: the status line of how far it
// has come, and at its end how many securities converted and how many not.

#include <cstdint>
#include <string_view>

namespace qrfx {

class DatabaseOutput;

class DatabaseProgress {
 public:
  /// Shows on output; noun names the securities in the messages: "Issue" or "Symbol".
  DatabaseProgress(DatabaseOutput& output, std::string_view noun) : output_(output), noun_(noun) {}
  /// Clears the status line however the reader ends.
  ~DatabaseProgress();
  DatabaseProgress(const DatabaseProgress&) = delete;
  DatabaseProgress& operator=(const DatabaseProgress&) = delete;

  /// "Issue 3 of 462, 1200 price lines" on the status line.
  void Show(long position, long count);
  void Converted() { ++converted_; }
  void NotConverted() { ++not_converted_; }
  long converted() const { return converted_; }
  long not_converted() const { return not_converted_; }
  /// "Issues converted: 461, not converted: 1" as a line of the report.
  void PrintSummary();

 private:
  DatabaseOutput& output_;
  std::string_view noun_;
  long converted_ = 0;
  long not_converted_ = 0;
};

}  // namespace qrfx
