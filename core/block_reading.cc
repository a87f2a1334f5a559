/*
 * Hands a layout to the run's block reader when one is installed, else calls the layout's reader
 * directly.
 */
#include "core/block_reading.h"

#include "core/reader_context.h"

namespace qrfx {

Status ReadStatelessLayout(ReaderContext& ctx, InputLine& first, LayoutReader read, LayoutSettler settle) {
  if (ctx.block_reader != nullptr) return ctx.block_reader->ReadInBlocks(ctx, first, read, nullptr, settle);
  return read(ctx, first);
}

Status ReadLayoutInBlocks(ReaderContext& ctx, InputLine& first, LayoutReader read, const LayoutCut& cut) {
  // Without a settler, no block's first price is checked here.
  if (ctx.block_reader != nullptr) return ctx.block_reader->ReadInBlocks(ctx, first, read, &cut, nullptr);
  return read(ctx, first);
}

}  // namespace qrfx
