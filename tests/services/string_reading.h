#pragma once
// A reader fed from a string, without a run or a folder: the prices it
// emits are kept as short text lines ("SYMBOL DATE close high low volume
// held"), its notes and the errors it reports as they come. A reader of a
// set of files reads them from memory (StringFiles).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/reader_context.h"
#include "core/run_report.h"
#include "platform/clock.h"

namespace qrfx::test {

/// Files held in memory, name and text, listed in the order of their names;
/// a name without a text cannot be opened.
class StringFiles final : public InputFiles {
 public:
  explicit StringFiles(ReaderOutput& output) : output_(output) {}

  std::map<std::string, std::string> texts;
  /// Names listed but missing.
  std::vector<std::string> missing;

  bool List(std::vector<InputFile>& files) override {
    for (const auto& [name, text] : texts) files.push_back({name, name, name});
    for (const std::string& name : missing) files.push_back({name, name, name});
    return !files.empty();
  }
  void Protect(const InputFile& /*file*/) override {}
  LineSource* Open(const InputFile& file) override {
    Close();
    auto found = texts.find(file.real);
    if (found == texts.end()) return nullptr;
    open_ = std::make_unique<StringLines>(found->second);
    return open_.get();
  }
  void NoteOpenFailure(const InputFile& file) override {
    output_.Note("cannot open \"" + file.written + "\"");
  }
  void Close() override { open_.reset(); }

 private:
  ReaderOutput& output_;
  std::unique_ptr<StringLines> open_;
};

class StringReading final : public ReaderOutput {
 public:
  explicit StringReading(std::string input, CivilDate today = {1996, 3, 15})
      : clock_(today), lines_(std::move(input)) {}

  RunParameters params;
  FieldTable fields;
  PriceRecord price;
  StringFiles files{*this};
  std::vector<std::string> prices;
  std::vector<std::string> notes;
  /// "kind name" of each error reported.
  std::vector<std::string> errors;
  /// Emit fails (as a failed write does) from this price on; -1 never.
  int fail_from = -1;

  /// Runs the reader over the input; its result.
  Status Read(Status (*reader)(ReaderContext&)) {
    ReaderContext ctx{lines_, fields, price, *this, params, clock_, nullptr, &files};
    return reader(ctx);
  }
  LineSource& lines() { return lines_; }
  const Clock& clock() const { return clock_; }

  Status Emit(PriceRecord& r) override {
    if (fail_from >= 0 && static_cast<int>(prices.size()) >= fail_from) return Status::Error(kFileError);
    char text[160];
    std::snprintf(text, sizeof text, " %g %g %g %lld %d", r.Close, r.High, r.Low,
                  static_cast<long long>(r.Volume), r.Held);
    prices.push_back(std::string(r.Symbol.view()) + " " + std::string(r.Date.view()) + text);
    return {};
  }
  void Note(std::string text) override { notes.push_back(std::move(text)); }
  Status ReportError(ReportKind kind, std::string_view name) override {
    errors.push_back(std::to_string(kind) + " " + std::string(name));
    return Status::Error(kind);
  }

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
