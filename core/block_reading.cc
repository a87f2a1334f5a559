#include "core/block_reading.h"

#include "core/conversion.h"

namespace qrfx {

std::int16_t ReadStatelessLayout(Conversion& conv, InputLine& first, LayoutReader read,
                                 LayoutSettler settle) {
  if (conv.block_reader != nullptr)
    return conv.block_reader->ReadInBlocks(conv, first, read, nullptr, settle);
  if (settle == nullptr) return read(conv, first);
  const PriceRecord before = conv.price;
  const std::int16_t result = read(conv, first);
  settle(before, conv);
  return result;
}

std::int16_t ReadLayoutInBlocks(Conversion& conv, InputLine& first, LayoutReader read, const LayoutCut& cut) {
  if (conv.block_reader != nullptr) return conv.block_reader->ReadInBlocks(conv, first, read, &cut, nullptr);
  return read(conv, first);
}

void PlanSecurities(Conversion& conv, std::size_t securities) {
  if (conv.security_reader != nullptr) conv.security_reader->Plan(securities);
}

std::int16_t ConvertSecurity(Conversion& conv, SecurityTask task, SecurityWritten written, bool last) {
  if (conv.security_reader != nullptr && !(last && conv.security_reader->Idle()))
    return conv.security_reader->Convert(conv, std::move(task), std::move(written));
  std::int16_t result = task(conv);
  written(result != 0);
  return result;
}

std::int16_t FinishSecurities(Conversion& conv) {
  return conv.security_reader != nullptr ? conv.security_reader->Finish(conv) : 0;
}

}  // namespace qrfx
