#pragma once
// What a database reader sees of its run: the files it reads (a real folder
// or bytes held in memory), the price record it fills, where its prices,
// notes, errors, window text and progress go, the run's parameters, which
// it only reads, the clock, and the run's way of converting securities side
// by side. A reader of this context can be fed a directory held in memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/progress_event.h"
#include "core/reader_context.h"
#include "databases/database_files.h"

namespace qrfx {

struct Conversion;

/// Where a database reader's prices, notes, errors and screen text go.
class DatabaseOutput : public ReaderOutput {
 public:
  /// "Error in File:<name> (Line <line>)", shown only, and its note.
  virtual void FileNotice(std::string_view name, long line) = 0;
  /// The note of a file that could not be read: what was done, the name as
  /// written, the system's error number (0 when none).
  virtual void NoteFileError(std::string_view doing, std::string_view written_name, int error) = 0;
  /// The note of the TickData tickers no security matched.
  virtual void NoteUnmatchedTickers(const std::vector<std::string>& tickers) = 0;
  /// Text for the window.
  virtual void PrintText(std::string_view text) = 0;
  /// A progress event for the window's status line.
  virtual void ShowProgress(const ProgressEvent& event) = 0;
  /// The price lines written so far.
  virtual std::int64_t Emitted() const = 0;
  /// Gives a security its names in the run's output (a symbol rule's), in
  /// the database's order, before any of its prices is written.
  virtual void ReserveSecurityNames(std::string_view symbol, std::string_view name) = 0;
  /// Makes a database error whose "ERROR: " line is shown the run's status
  /// (a file error, its message and number) while the reading goes on.
  virtual void NoteDatabaseError(int number, std::string_view text) = 0;
};

struct DatabaseContext;

/// Converts one security into the context it is given (on another core, a
/// context of its own).
using DatabaseTask = std::function<Status(DatabaseContext& ctx)>;

/// How a database reader hands its securities to the run: each security's
/// prices depend on no other's, so the run may convert them side by side
/// and write them out in order.
class DatabaseSecurities {
 public:
  virtual ~DatabaseSecurities() = default;
  /// Tells the run, before the first security, how many it may convert.
  virtual void Plan(std::size_t securities) = 0;
  /// Converts a security: on several cores where the run allows it, else at
  /// once; then calls written on the reader's thread, in order, unless the
  /// run ended before it (a failed write). The task may report errors that
  /// are only shown; anything else the reader shows itself must come after
  /// Finish. The last security (last set) is converted at once when nothing
  /// waits before it. The result of a security written before that ended
  /// the run, else ok.
  virtual Status Convert(DatabaseTask task, std::function<void(bool ended)> written, bool last) = 0;
  /// Writes out the securities converted so far; as Convert for its result.
  virtual Status Finish() = 0;
};

struct DatabaseContext {
  DatabaseFiles& files;
  PriceRecord& price;
  DatabaseOutput& output;
  const RunParameters& params;
  const Clock& clock;
  DatabaseSecurities& securities;

  Status Emit(PriceRecord& record) { return output.Emit(record); }
  void Note(std::string text) { output.Note(std::move(text)); }
};

/// A database reader's context over a conversion: the run's, its files the
/// real folders of the run's paths unless others are given, or a block's on
/// another core, which reads the files of the run's context.
class ConversionDatabaseContext {
 public:
  explicit ConversionDatabaseContext(Conversion& conv);
  ConversionDatabaseContext(Conversion& conv, DatabaseFiles& files);
  ConversionDatabaseContext(const ConversionDatabaseContext&) = delete;
  ConversionDatabaseContext& operator=(const ConversionDatabaseContext&) = delete;

  DatabaseContext& context() { return context_; }

 private:
  class Output final : public DatabaseOutput {
   public:
    explicit Output(Conversion& conv) : conv_(conv) {}
    Status Emit(PriceRecord& record) override;
    void Note(std::string text) override;
    Status ReportError(ReportKind kind, std::string_view name) override;
    void FileNotice(std::string_view name, long line) override;
    void NoteFileError(std::string_view doing, std::string_view written_name, int error) override;
    void NoteUnmatchedTickers(const std::vector<std::string>& tickers) override;
    void PrintText(std::string_view text) override;
    void ShowProgress(const ProgressEvent& event) override;
    std::int64_t Emitted() const override;
    void ReserveSecurityNames(std::string_view symbol, std::string_view name) override;
    void NoteDatabaseError(int number, std::string_view text) override;

   private:
    Conversion& conv_;
  };
  class Securities final : public DatabaseSecurities {
   public:
    Securities(Conversion& conv, DatabaseFiles& files) : conv_(conv), files_(files) {}
    void Plan(std::size_t securities) override;
    Status Convert(DatabaseTask task, std::function<void(bool ended)> written, bool last) override;
    Status Finish() override;

   private:
    Conversion& conv_;
    DatabaseFiles& files_;
  };

  std::optional<FolderDatabaseFiles> folders_;
  Output output_;
  Securities securities_;
  DatabaseContext context_;
};

/// Runs a database reader over a run's conversion; the service table's rows
/// call their readers through it.
template <Status (*Read)(DatabaseContext&)>
Status ReadDatabaseInRun(Conversion& conv) {
  ConversionDatabaseContext reading(conv);
  return Read(reading.context());
}

}  // namespace qrfx
