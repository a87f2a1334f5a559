/*
 * Turns price lines back into comparable numbers and keeps the greatest one for each symbol in
 * newest_. The constructor finds which items hold the symbol, date and time; When cuts a line with
 * NextItem and builds its number through DateNumber and TimeNumber. Read and Holds both go through
 * When, so a stored line and a new one are measured alike. Read has to take the file's text before
 * Holds is asked, since Holds answers false for a symbol it has not met.
 */
#include "core/held_prices.h"

#include "platform/ascii.h"
#include "platform/binary_file.h"
#include "platform/file_status.h"

namespace qrfx {
namespace {

// The next item of a line from at, which moves past it and its separator;
// an item in double quotes runs to the quote before a separator or the end.
std::string_view NextItem(std::string_view line, std::size_t& at, char separator) {
  const std::size_t begin = at;
  if (begin < line.size() && line[begin] == '"') {
    // A quote inside the item is passed over unless a separator or the line's end follows it, so
    // "a""b" comes back with both inner quotes as written.
    for (std::size_t q = line.find('"', begin + 1); q != std::string_view::npos; q = line.find('"', q + 1)) {
      if (q + 1 == line.size() || line[q + 1] == separator) {
        at = q + 2;
        return line.substr(begin + 1, q - begin - 1);
      }
    }
  }
  std::size_t end = line.find(separator, begin);
  if (end == std::string_view::npos) end = line.size();
  // After the last item this puts at one past the line's size, which ends the loop in When; a line
  // that ends in a separator leaves at equal to the size and yields one more, empty item.
  at = end + 1;
  return line.substr(begin, end - begin);
}

// The digit groups of a text, at most three of them; false when anything
// other than digits and one kind of separator is there.
int DigitGroups(std::string_view text, long (&groups)[3], int (&lengths)[3]) {
  int n = 0;
  bool in_group = false;
  for (char c : text) {
    if (IsAsciiDigit(c)) {
      if (!in_group) {
        if (n == 3) return -1;
        groups[n] = 0;
        lengths[n] = 0;
        ++n;
        in_group = true;
      }
      // Eight digits at most keep a group within 99999999, which fits a 32-bit long.
      if (++lengths[n - 1] > 8) return -1;
      groups[n - 1] = groups[n - 1] * 10 + (c - '0');
    } else if (c == '/' || c == '-' || c == '.' || c == ':') {
      in_group = false;
    } else {
      return -1;
    }
  }
  return n;
}

// yyyymmdd of a date item in format; -1 when it is none.
long DateNumber(std::string_view item, DateFormat format) {
  long g[3];
  int len[3];
  const int n = DigitGroups(item, g, len);
  long year = 0, month = 0, day = 0;
  if (format == DateFormat::kCompact) {
    if (n != 1 || len[0] != 8) return -1;
    year = g[0] / 10000, month = g[0] / 100 % 100, day = g[0] % 100;
  } else {
    if (n != 3) return -1;
    switch (format) {
      case DateFormat::kMonthDayYear2:  // the century as the line's writer gives it
        // Two digits up to 50 fall in 2000 to 2050, the others in 1951 to 1999: 24 gives 2024, 97
        // gives 1997.
        year = len[2] == 2 ? (g[2] <= 50 ? 2000 + g[2] : 1900 + g[2]) : g[2];
        month = g[0], day = g[1];
        break;
      case DateFormat::kMonthDayYear4:
        year = g[2], month = g[0], day = g[1];
        break;
      case DateFormat::kDayMonthYear4:
        year = g[2], month = g[1], day = g[0];
        break;
      default:  // ISO and YYYY/MM/DD
        year = g[0], month = g[1], day = g[2];
        break;
    }
  }
  if (month < 1 || month > 12 || day < 1 || day > 31) return -1;
  return year * 10000 + month * 100 + day;
}

// hhmmss of a time item; -1 when the price has none.
long TimeNumber(std::string_view item) {
  long hhmmss = 0;
  bool any = false;
  for (char c : item) {
    // Other characters are dropped, so 09:30:00 and 093000 both give 93000.
    if (!IsAsciiDigit(c)) continue;
    hhmmss = hhmmss * 10 + (c - '0');
    any = true;
    if (hhmmss > 999999) return -1;
  }
  return any ? hhmmss : -1;
}

}  // namespace

HeldPrices::HeldPrices(const OutputForm& form, const ColumnList& columns) : form_(form) {
  // An item's number is its column's place in the list; the first of a repeated column counts, and
  // an id of 0 or below ends the list.
  for (int i = 0; i < kMaxOutputColumns; ++i) {
    const std::int16_t column = columns[static_cast<std::size_t>(i)];
    if (column <= 0) break;
    if (column == kSymbolColumn && symbol_item_ < 0) symbol_item_ = i;
    if (column == kDateColumn && date_item_ < 0) date_item_ = i;
    if (column == kTimeColumn && time_item_ < 0) time_item_ = i;
  }
}

std::int64_t HeldPrices::When(std::string_view line, std::string_view& symbol) const {
  symbol = {};
  if (date_item_ < 0) return -1;
  std::string_view date, time;
  std::size_t at = 0;
  for (int i = 0; at <= line.size(); ++i) {
    const std::string_view item = NextItem(line, at, form_.separator);
    if (i == symbol_item_) symbol = item;
    if (i == date_item_) date = item;
    if (i == time_item_) time = item;
  }
  const long day = DateNumber(date, form_.date);
  if (day < 0) return -1;
  // 2024-03-15 at 09:30:00 gives 202403150093001, and without a time 202403150000000. The cast
  // comes first because the product needs 64 bits.
  return static_cast<std::int64_t>(day) * 10'000'000 + (time_item_ < 0 ? 0 : TimeNumber(time) + 1);
}

void HeldPrices::Read(std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view symbol;
    const std::int64_t when = When(line, symbol);
    if (when < 0) continue;
    auto found = newest_.find(symbol);
    if (found == newest_.end()) {
      // Keeping the greatest number means the file's lines may stand in any order.
      newest_.emplace(std::string(symbol), when);
    } else if (when > found->second) {
      found->second = when;
    }
  }
}

bool HeldPrices::Holds(std::string_view line) const {
  std::string_view symbol;
  const std::int64_t when = When(line, symbol);
  if (when < 0) return false;
  auto found = newest_.find(symbol);
  return found != newest_.end() && when <= found->second;
}

bool ReadHeldFile(const std::string& real_path, std::string& bytes) {
  bytes.clear();
  BinaryFile file;
  if (!file.Open(real_path)) return !PathExists(real_path);
  bytes.resize(static_cast<std::size_t>(file.Size()));
  return file.ReadAt(0, bytes.data(), bytes.size()) == bytes.size();
}

}  // namespace qrfx
