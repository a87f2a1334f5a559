#include "databases/database_progress.h"

#include <charconv>

#include "core/conversion.h"

namespace qrfx {
namespace {

using Line = BoundedText<96>;

void AppendNumber(Line& line, long long value) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  line.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace

DatabaseProgress::~DatabaseProgress() { conv_.window.ShowStatusLine(""); }

void DatabaseProgress::Show(long position, long count) {
  Line line(noun_);
  line.append(" ");
  AppendNumber(line, position);
  line.append(" of ");
  AppendNumber(line, count);
  line.append(", ");
  AppendNumber(line, conv_.emitted_count);
  line.append(conv_.emitted_count == 1 ? " price line" : " price lines");
  conv_.window.ShowStatusLine(line.view());
}

void DatabaseProgress::PrintSummary() {
  Line line(noun_);
  line.append("s converted: ");
  AppendNumber(line, converted_);
  line.append(", not converted: ");
  AppendNumber(line, not_converted_);
  line.append("\n");
  conv_.PrintText(line.view());
}

}  // namespace qrfx
