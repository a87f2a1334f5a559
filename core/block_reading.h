#pragma once
// Layouts whose lines carry no state from one to the next can have the rest
// of their input cut into blocks between any two lines, and the blocks read
// on several cores. A reader says so by reading such a layout through
// ReadStatelessLayout; the run decides whether it is read in blocks.

#include <cstdint>

namespace qrfx {

struct Conversion;
struct InputLine;

/// Reads a layout from its first line (already read) to the end of the input.
using LayoutReader = std::int16_t (*)(Conversion& conv, InputLine& first);

/// Reads the rest of the input in blocks; installed by the run.
class BlockReader {
 public:
  virtual ~BlockReader() = default;
  /// Reads the input from first on with read, as read(conv, first) would,
  /// and returns its result.
  virtual std::int16_t ReadInBlocks(Conversion& conv, InputLine& first, LayoutReader read) = 0;
};

/// Reads a layout in which every line stands on its own: a price depends on
/// nothing that an earlier line set. In blocks where the run allows it,
/// else straight through.
std::int16_t ReadStatelessLayout(Conversion& conv, InputLine& first, LayoutReader read);

}  // namespace qrfx
