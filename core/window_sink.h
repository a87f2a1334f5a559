#pragma once
// Price lines into the window, after the form's header when it has one.

#include <memory>
#include <string>

#include "core/price_sink.h"

namespace qrfx {

class WindowSink final : public PriceSink {
 public:
  /// The window when the run names no OutputData.
  static std::unique_ptr<PriceSink> For(const Conversion& conv, const std::string& target);

  int Open(Conversion& conv, const std::string& target) override;
  bool TakesLines() const override { return true; }
  Status WriteLine(Conversion& conv, char* line, std::size_t n) override;
  /// Price lines that the window could not take lose the output, as those
  /// of a file that cannot be written.
  bool Keep(Conversion& conv) override;
  /// Not while the first line still owes the header.
  bool TakesBlocks() const override { return !header_due_; }
  std::unique_ptr<PriceSink> NewPart() const override { return std::make_unique<WindowSink>(); }

 private:
  /// The lines the window did not take, reported; reported once.
  Status Written(Conversion& conv);

  bool header_due_ = false;
  bool lost_ = false;  // a write failed and was reported: the output ended there
};

}  // namespace qrfx
