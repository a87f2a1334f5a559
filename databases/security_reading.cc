#include "databases/security_reading.h"

#include "core/conversion.h"

namespace qrfx {

void PlanSecurities(Conversion& conv, std::size_t securities) {
  if (conv.security_reader != nullptr) conv.security_reader->Plan(securities);
}

std::int16_t ConvertSecurity(Conversion& conv, SecurityTask task, SecurityWritten written, bool last) {
  if (conv.security_reader != nullptr && !(last && conv.security_reader->Idle()))
    return conv.security_reader->Convert(conv, std::move(task), std::move(written)).code();
  std::int16_t result = task(conv);
  written(result != 0);
  return result;
}

std::int16_t FinishSecurities(Conversion& conv) {
  return conv.security_reader != nullptr ? conv.security_reader->Finish(conv).code() : 0;
}

}  // namespace qrfx
