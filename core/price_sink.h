#pragma once
// Where a run's prices go: the window, one text file, a file per security,
// a SQLite database, a MetaStock data directory, a program's receiver. Each target is one PriceSink,
// chosen once a run from the run's list of sinks (core/run_files.h); EmitPriceRecord only
// selects the security, formats the line where the sink takes lines, and
// hands it over.
//
// A sink reports its own failures (a note, then the run's error) and
// returns the error the run ends with; ok while all goes well.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/status.h"

namespace qrfx {

struct Conversion;
struct PriceRecord;

/// What a write of a block's part came to: the mark it reached, and when a
/// write failed there, the price lines before it (the sink is then closed
/// and the run reports the loss).
struct PartWritten {
  bool failed = false;
  std::size_t end = 0;
  std::int64_t lines = 0;
};

class PriceSink {
 public:
  virtual ~PriceSink() = default;

  /// Opens the target, a real path (empty for the window and a receiver):
  /// 0, or the system's error number (-1 when there is none; a note then
  /// says why).
  virtual int Open(Conversion& conv, const std::string& target) = 0;
  /// True while the target is open and what the run wrote may still be kept
  /// or thrown away.
  virtual bool IsOpen() const { return false; }

  /// A file the run reads (a real path), which no file of the sink may replace.
  virtual void ProtectInput(const std::string& /*real_path*/) {}
  /// Gives a security the names it has in this target before its prices come.
  virtual void ReserveSecurity(std::string_view /*symbol*/) {}
  /// The source's name of a security (its symbol as its prices will carry
  /// it), for a target that keeps names; given before its prices.
  virtual void NameSecurity(std::string_view /*symbol*/, std::string_view /*name*/) {}
  /// Makes symbol's security the one the next prices belong to.
  virtual Status StartSecurity(Conversion& /*conv*/, std::string_view /*symbol*/) { return {}; }

  /// True when the sink takes each price as its output line (WriteLine),
  /// false when it takes the record (WriteRecord).
  virtual bool TakesLines() const = 0;
  /// Room for a line of kMaxOutputLine bytes to be formatted in place; nullptr
  /// when the line is formatted elsewhere.
  virtual char* LineRoom() { return nullptr; }
  /// Takes one output line of n bytes without its line end, formatted at
  /// line (in LineRoom, or in a buffer of kMaxOutputLine bytes); the sink
  /// ends it as its target's lines end.
  virtual Status WriteLine(Conversion& /*conv*/, char* /*line*/, std::size_t /*n*/) { return {}; }
  /// Takes one price as its line would write it.
  virtual Status WriteRecord(Conversion& /*conv*/, const PriceRecord& /*record*/) { return {}; }
  /// In an update run, true when the target holds the price already: its
  /// security has one of the same or a later date and time there. line is
  /// the price's output line (without its line end) where the sink takes lines.
  virtual bool Holds(const PriceRecord& /*record*/, std::string_view /*line*/) const { return false; }

  /// Before the run's output is kept: a sink that holds signals back lets
  /// one that waited end the run first, with nothing kept.
  virtual void YieldToInterrupt() {}
  /// Puts what the run wrote in place and closes; false when that failed
  /// (with a note of why): the run's output is then lost. True when closed already.
  virtual bool Keep(Conversion& /*conv*/) { return true; }
  /// Closes keeping what was written, for an error that ends the program in
  /// the middle of a run: failures are only noted.
  virtual void KeepWritten(Conversion& /*conv*/) {}
  /// Closes without keeping anything: the files this run wrote are removed,
  /// a database rolled back.
  virtual void Discard() {}
  /// An interrupted run: the file being written and an open transaction are
  /// thrown away; files already in place stay.
  virtual void Abandon() { Discard(); }
  /// After a failed write: the file being written is closed as it stands.
  virtual void CloseFailed() {}
  /// The file being written is thrown away and, when it would have replaced
  /// a regular file, that file is removed too: a lost output leaves none.
  virtual void DropFile() {}
  /// The system's error number of the write that failed (0 when none).
  virtual int error() const { return 0; }
  /// True when the run wrote files of its own under the folder or pattern
  /// OutputData names.
  virtual bool WroteFiles() const { return false; }

  /// True when the sink can take the prices of blocks converted on other
  /// threads, each into a part of its own (NewPart), appended in input order.
  virtual bool TakesBlocks() const { return false; }
  /// An empty sink of the same kind that collects a block's prices.
  virtual std::unique_ptr<PriceSink> NewPart() const { return nullptr; }
  /// A part's mark: how much it holds (what AppendPart counts from and to).
  virtual std::size_t PartEnd() const { return 0; }
  /// Empties a part for its next block.
  virtual void ClearPart() {}
  /// Appends what part holds between the marks from and to, as this sink
  /// would have taken it price by price.
  virtual PartWritten AppendPart(PriceSink& /*part*/, std::size_t /*from*/, std::size_t to) {
    return {.end = to};
  }
};

}  // namespace qrfx
