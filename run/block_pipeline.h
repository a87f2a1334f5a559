#pragma once
// Reading a layout of one-line quotes on every core. The input is cut into
// blocks at line ends; worker threads read each block with the layout's own
// reader into a conversion of their own (a part of the run's price sink, a
// window that keeps its text and progress events); the run's thread writes
// the blocks out in input order and settles there what depends on earlier
// blocks: the "Processing:" events, the count of price lines and a failed
// write. The bytes written and
// the text shown are those of a run on one core.

#include <cstddef>
#include <memory>

namespace qrfx {

struct Conversion;
class BlockPipeline;

/// Most worker threads a run starts, whatever --jobs or Jobs ask for.
constexpr int kMaxJobs = 64;
/// Bytes of input in one block unless the run says otherwise.
constexpr std::size_t kDefaultBlockBytes = 256 * 1024;

/// The most worker threads a run uses: --jobs, else the Jobs key, else one
/// per available core; from 1 to kMaxJobs.
int RunJobs(const Conversion& conv);

/// True when the run's output can take blocks written apart: the price lines
/// go to one text file or to the window and no line depends on one before it.
bool TakesBlocks(const Conversion& conv);

/// While it lives, a reader of a layout without line-to-line state reads its
/// input in blocks, and a database reader converts its securities, on up to
/// RunJobs threads, when there are more than one and TakesBlocks: as many as
/// the work is worth (an input of less than two blocks, or securities
/// converted within their first 2 ms, stay on the run's thread), the
/// securities in batches.
class ParallelReading {
 public:
  explicit ParallelReading(Conversion& conv);
  ~ParallelReading();
  ParallelReading(const ParallelReading&) = delete;
  ParallelReading& operator=(const ParallelReading&) = delete;

 private:
  Conversion& conv_;
  std::unique_ptr<BlockPipeline> pipeline_;
};

}  // namespace qrfx
