/*
 * Sends a reader's position and final counts to its DatabaseOutput, which must outlive the
 * DatabaseProgress because the destructor still sends the closing event.
 */
#include "databases/database_progress.h"

#include <string>

#include "databases/database_context.h"

namespace qrfx {

DatabaseProgress::~DatabaseProgress() { output_.ShowProgress({.kind = ProgressKind::kDone}); }

void DatabaseProgress::Show(long position, long count) {
  // The line count is read afresh at each call, so it covers only lines already written out.
  output_.ShowProgress({.kind = ProgressKind::kPosition,
                        .name = noun_,
                        .position = position,
                        .total = count,
                        .lines = output_.Emitted()});
}

void DatabaseProgress::PrintSummary() {
  BoundedText<96> line(noun_);
  line.append("s converted: ");
  line.append(std::to_string(converted_));
  line.append(", not converted: ");
  line.append(std::to_string(not_converted_));
  line.append("\n");
  output_.PrintText(line.view());
}

}  // namespace qrfx
