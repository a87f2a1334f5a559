#pragma once
// What an update run's target holds already: the newest date and time of
// each security's prices, read once from lines in the run's own form (the
// symbol and date columns by its column list, the date as its format
// writes it). A price the target holds, or one older than its newest, is
// not written again, so that updating twice with the same input adds
// nothing. Read-only once read: the blocks converted on other threads share it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/output_form.h"

namespace qrfx {

class HeldPrices {
 public:
  HeldPrices(const OutputForm& form, const ColumnList& columns);

  /// Takes the lines of text, a file written in the form; lines that are no
  /// price lines of it (a header, a blank line) are passed over.
  void Read(std::string_view text);
  /// True when the price line (one of the form, without its line end) is
  /// dated no later than the newest its security holds.
  bool Holds(std::string_view line) const;
  /// The securities with a price.
  std::size_t size() const { return newest_.size(); }

  /// When a price line's date and time fall: yyyymmdd * 10^7 + hhmmss + 1,
  /// a time that is not there counting as before midnight. -1 when the line
  /// holds no date of the form; symbol is its symbol item, as written.
  std::int64_t When(std::string_view line, std::string_view& symbol) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  OutputForm form_;
  int symbol_item_ = -1;  // the item of each column, -1 when the form has none
  int date_item_ = -1;
  int time_item_ = -1;
  std::unordered_map<std::string, std::int64_t, Hash, std::equal_to<>> newest_;
};

/// Reads the file at a real path whole into bytes: true, with bytes empty
/// when nothing is there; false when a file is there that cannot be read.
bool ReadHeldFile(const std::string& real_path, std::string& bytes);

}  // namespace qrfx
