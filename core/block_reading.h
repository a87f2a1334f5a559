#pragma once
// Layouts whose lines carry no state from one to the next can have the rest
// of their input cut into blocks between any two lines, and the blocks read
// on several cores. A reader says so by reading such a layout through
// ReadStatelessLayout; the run decides whether it is read in blocks. A
// database reader likewise hands each security, whose prices depend on no
// other's, to the run's SecurityReader (databases/security_reading.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/price_record.h"
#include "core/status.h"

namespace qrfx {

struct Conversion;
struct InputLine;
struct ReaderContext;

/// Reads a layout from its first line (already read) to the end of the input.
using LayoutReader = Status (*)(ReaderContext& ctx, InputLine& first);

/// The first price a reader read in a block on another core, which does not
/// know the price before the block: it is checked against that price once
/// the block is written out, in input order.
struct BlockStart {
  bool priced = false;    ///< The block gave a price; else the price before it stays the last.
  PriceRecord first;      ///< That price.
  std::size_t notes = 0;  ///< The notes the reader made before it.
  std::string note;       ///< The note that goes there when the check fails.
};

/// Checks a block's first price against the last price before it: true
/// when the block's note is due.
using LayoutSettler = bool (*)(const PriceRecord& before, const PriceRecord& first);

/// Where a layout whose lines depend on the few before them may be cut: after
/// `lines` short lines (each one piece for ReadInputLine) of which none
/// holds state for the lines after it.
struct LayoutCut {
  int lines;
  bool (*holds_state)(std::string_view line);
};

/// Reads the rest of the input in blocks; installed by the run.
class BlockReader {
 public:
  virtual ~BlockReader() = default;
  /// Reads the input of ctx from first on with read, as read(ctx, first)
  /// would, and returns its result; cut says where a block may end
  /// (nullptr: after any line); settle, when given, checks each block's
  /// first price (the reader fills ctx.block_start).
  virtual Status ReadInBlocks(ReaderContext& ctx, InputLine& first, LayoutReader read, const LayoutCut* cut,
                              LayoutSettler settle) = 0;
};

/// Reads a layout in which every line stands on its own: a price depends on
/// nothing that an earlier line set. In blocks where the run allows it,
/// else straight through. settle, when given, checks the first price of
/// each block against the price before it, as the reader checks each later
/// one against its predecessor.
Status ReadStatelessLayout(ReaderContext& ctx, InputLine& first, LayoutReader read,
                           LayoutSettler settle = nullptr);

/// Reads a layout in which a line depends at most on the cut.lines lines
/// before it, and only when one of them holds state: in blocks cut where
/// none does, where the run allows it, else straight through.
Status ReadLayoutInBlocks(ReaderContext& ctx, InputLine& first, LayoutReader read, const LayoutCut& cut);

/// Converts one security into the conversion it is given.
using SecurityTask = std::function<Status(Conversion& conv)>;
/// Called once a security is written out; ended when its writing ended the
/// run (a failed write), as if the security's conversion had stopped there.
using SecurityWritten = std::function<void(bool ended)>;

/// Converts securities side by side and writes them out in the order given;
/// installed by the run.
class SecurityReader {
 public:
  virtual ~SecurityReader() = default;
  /// Takes the next security, and what to do on the run's thread once it is
  /// written out; the error of a security written before it that ended the
  /// run (a failed write), else ok.
  virtual Status Convert(Conversion& conv, SecurityTask task, SecurityWritten written) = 0;
  /// Told before the first security how many the run may convert.
  virtual void Plan(std::size_t securities) = 0;
  /// True when every security taken has been written out.
  virtual bool Idle() const = 0;
  /// Writes out every security taken; as Convert for its result.
  virtual Status Finish(Conversion& conv) = 0;
};

}  // namespace qrfx
