#pragma once
// Price lines into one text file per security. A security's file opens with
// its first price; when the next security begins, the file waits, complete,
// in the run's hidden staging folder, and all are renamed into place when
// the run ends. A symbol that comes back goes on after what the run wrote
// to its file before; no two symbols share a file.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/bounded_text.h"
#include "core/security_names.h"
#include "core/text_file_sink.h"
#include "platform/staging_folder.h"

namespace qrfx {

struct RunSettings;

/// Where the symbol goes in the path of a security's file: at a "%s" of
/// OutputData, after a folder that OutputData names (with the form's file
/// extension) or, when the style asks for one file per security and
/// OutputData names a file, before that file's extension; the real path
/// of a file is head, the symbol's file name, tail. False when OutputData
/// (real, resolved) names one file for everything.
bool SplitSecurityPath(const RunSettings& settings, const std::string& real, std::string& head,
                       std::string& tail);

class SecurityFilesSink final : public TextFileSink {
 public:
  /// A file per security when OutputData names a folder or a pattern, or
  /// the style asks for one.
  static std::unique_ptr<PriceSink> For(const Conversion& conv, const std::string& target);

  SecurityFilesSink(std::string head, std::string tail) : head_(std::move(head)), tail_(std::move(tail)) {}

  int Open(Conversion& conv, const std::string& target) override;
  bool IsOpen() const override { return open_; }
  void ProtectInput(const std::string& real_path) override;
  void ReserveSecurity(std::string_view symbol) override;
  /// Puts the open security's file with those waiting for the end of the
  /// run and makes the file of symbol the open one, with the form's header
  /// the first time in the run. A file that cannot be written loses the
  /// output; one that would be one of the run's own files (the download,
  /// the ticker list, the parameter or status file) is an error of Output Data.
  Status StartSecurity(Conversion& conv, std::string_view symbol) override;
  bool Keep(Conversion& conv) override;
  void KeepWritten(Conversion& conv) override;
  void Discard() override;
  void Abandon() override;
  bool WroteFiles() const override { return !created_.empty(); }
  bool TakesBlocks() const override { return false; }

 private:
  SecurityNames::Name& FileName(std::string_view symbol);
  bool StageFile();

  std::string head_;
  std::string tail_;
  bool open_ = false;
  BoundedText<79> security_;          // the symbol whose file is open
  std::vector<std::string> created_;  // the files this run wrote
  std::vector<std::string> updated_;  // of them, those an update added to
  StagingFolder staged_;              // where they wait, complete, for the end of the run
  std::vector<std::string> inputs_;   // the run's own files, which no security's file may be
  SecurityNames file_names_;
  std::map<std::string, std::shared_ptr<const HeldPrices>> held_files_;  // in an update run
};

}  // namespace qrfx
