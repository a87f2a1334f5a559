#include "core/block_reading.h"

#include "core/conversion.h"
#include "core/reader_context.h"

namespace qrfx {

Status ReadStatelessLayout(ReaderContext& ctx, InputLine& first, LayoutReader read) {
  if (ctx.block_reader != nullptr) return ctx.block_reader->ReadInBlocks(ctx, first, read, nullptr);
  return read(ctx, first);
}

Status ReadStatelessLayout(Conversion& conv, InputLine& first, RunLayoutReader read, LayoutSettler settle) {
  if (conv.block_reader != nullptr) return conv.block_reader->ReadRunInBlocks(conv, first, read, settle);
  if (settle == nullptr) return read(conv, first);
  const PriceRecord before = conv.price;
  Status result = read(conv, first);
  settle(before, conv);
  return result;
}

Status ReadLayoutInBlocks(ReaderContext& ctx, InputLine& first, LayoutReader read, const LayoutCut& cut) {
  if (ctx.block_reader != nullptr) return ctx.block_reader->ReadInBlocks(ctx, first, read, &cut);
  return read(ctx, first);
}

}  // namespace qrfx
