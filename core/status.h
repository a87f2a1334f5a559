#pragma once
// The outcome of a reader or a run step, returned across the layers in place
// of a bare result code: ok, an input that held no line, an error whose
// report is shown already (kParameterError, kFileError), or a database error
// that ends the program (its number is the exit status).

#include <cstdint>
#include <string>
#include <utility>

namespace qrfx {

/// The errors a run reports.
enum ReportKind : std::int16_t { kParameterError = 1, kFileError = 2 };

class [[nodiscard]] Status {
 public:
  /// Ok.
  Status() = default;
  /// A run error of kind, reported already: the run has ended with it.
  static Status Error(ReportKind kind) { return Status(kind); }
  /// The input held no non-empty line.
  static Status NoInput() { return Status(-1); }
  /// A database error, its "ERROR: " line shown, that ends the program.
  static Status Fatal(int number, std::string text) {
    Status s(kFatalCode);
    s.fatal_number_ = number;
    s.text_ = std::move(text);
    return s;
  }

  bool ok() const { return code_ == 0; }
  bool fatal() const { return code_ == kFatalCode; }
  /// True for a reported run error of kind (a fatal error is a file error).
  bool is(ReportKind kind) const { return code() == kind; }
  /// The result code: 0, -1, a ReportKind; a fatal error is a file error.
  std::int16_t code() const { return fatal() ? std::int16_t{kFileError} : code_; }
  /// The number and text of a fatal error.
  int fatal_number() const { return fatal_number_; }
  const std::string& text() const { return text_; }

 private:
  static constexpr std::int16_t kFatalCode = 0x7fff;
  explicit Status(std::int16_t code) : code_(code) {}

  std::int16_t code_ = 0;
  int fatal_number_ = 0;
  std::string text_;
};

}  // namespace qrfx
