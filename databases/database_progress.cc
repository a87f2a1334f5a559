#include "databases/database_progress.h"

#include <string>

#include "core/conversion.h"

namespace qrfx {

DatabaseProgress::~DatabaseProgress() { conv_.window.ShowProgress({.kind = ProgressKind::kDone}); }

void DatabaseProgress::Show(long position, long count) {
  conv_.window.ShowProgress({.kind = ProgressKind::kPosition,
                             .name = noun_,
                             .position = position,
                             .total = count,
                             .lines = conv_.emitted_count});
}

void DatabaseProgress::PrintSummary() {
  BoundedText<96> line(noun_);
  line.append("s converted: ");
  line.append(std::to_string(converted_));
  line.append(", not converted: ");
  line.append(std::to_string(not_converted_));
  line.append("\n");
  conv_.PrintText(line.view());
}

}  // namespace qrfx
