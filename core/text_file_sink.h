#pragma once
// Price lines into one text file, which replaces its target when the run
// ends as it should (see platform/output_file.h).

#include <memory>
#include <string>

#include "core/held_prices.h"
#include "core/price_sink.h"
#include "platform/output_file.h"

namespace qrfx {

class TextFileSink : public PriceSink {
 public:
  /// The file OutputData names, when no other target takes it.
  static std::unique_ptr<PriceSink> For(const Conversion& conv, const std::string& target);

  /// header: the form's header starts the file (not on the null device of a check run).
  explicit TextFileSink(bool header = true) : header_(header) {}

  int Open(Conversion& conv, const std::string& target) override;
  bool IsOpen() const override { return file_.IsOpen(); }
  bool TakesLines() const override { return true; }
  char* LineRoom() override;
  Status WriteLine(Conversion& conv, char* line, std::size_t n) override;
  bool Holds(const PriceRecord& /*record*/, std::string_view line) const override {
    return held_ && held_->Holds(line);
  }
  bool Keep(Conversion& conv) override;
  void KeepWritten(Conversion& conv) override;
  void Discard() override;
  void Abandon() override { file_.Discard(); }
  void CloseFailed() override { static_cast<void>(file_.Close()); }
  void DropFile() override;
  int error() const override { return file_.error(); }

  bool TakesBlocks() const override { return file_.IsOpen(); }
  /// A part collects its lines in memory.
  std::unique_ptr<PriceSink> NewPart() const override;
  std::size_t PartEnd() const override { return file_.Collected().size(); }
  void ClearPart() override { file_.ClearCollected(); }
  /// Writes the part's lines as they would have been written one by one:
  /// the buffer is written out whenever it has less room than the longest
  /// line before a line, so that a failed write is found at the same line.
  PartWritten AppendPart(PriceSink& part, std::size_t from, std::size_t to) override;

 protected:
  /// The form's header for the run's columns.
  void WriteHeader(const Conversion& conv);
  /// Begins the file just created: in an update run, with what its target
  /// holds (read once, which prices it has taken as held), else with the
  /// form's header, as it does when the target holds nothing. False when the
  /// target cannot be read (a note says why; the file is then discarded).
  bool BeginFile(Conversion& conv);

  /// True when the file began with its target's bytes and no price line
  /// came after them: keeping it would change nothing.
  bool AddsNothing() const { return kept_target_ && !added_; }

  /// The prices the target held before the run, in an update run.
  std::shared_ptr<const HeldPrices> held_;
  bool kept_target_ = false;  // the file began with its target's bytes
  bool added_ = false;        // a price line was written after them

  OutputFile file_;

 private:
  bool header_;
  char* room_ = nullptr;  // where LineRoom gave room
};

}  // namespace qrfx
