/*
 * Passes securities to conv.security_reader when one is installed, and otherwise converts each at
 * once on the calling thread.
 */
#include "databases/security_reading.h"

#include "core/conversion.h"

namespace qrfx {

void PlanSecurities(Conversion& conv, std::size_t securities) {
  if (conv.security_reader != nullptr) conv.security_reader->Plan(securities);
}

Status ConvertSecurity(Conversion& conv, SecurityTask task, SecurityWritten written, bool last) {
  // The last security bypasses the reader only when it is idle; otherwise its output would
  // overtake prices still waiting.
  if (conv.security_reader != nullptr && !(last && conv.security_reader->Idle()))
    return conv.security_reader->Convert(conv, std::move(task), std::move(written));
  Status result = task(conv);
  written(!result.ok());
  return result;
}

Status FinishSecurities(Conversion& conv) {
  return conv.security_reader != nullptr ? conv.security_reader->Finish(conv) : Status();
}

}  // namespace qrfx
