#include "core/block_reading.h"

#include "core/conversion.h"

namespace qrfx {

std::int16_t ReadStatelessLayout(Conversion& conv, InputLine& first, LayoutReader read) {
  if (conv.block_reader != nullptr) return conv.block_reader->ReadInBlocks(conv, first, read);
  return read(conv, first);
}

}  // namespace qrfx
