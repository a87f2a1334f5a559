#pragma once
// The settings of a run, read from its parameter file.

#include <array>
#include <cstdint>
#include <string>

#include "core/bounded_text.h"
#include "core/dates.h"
#include "core/price_record.h"

namespace qrfx {

struct Conversion;

struct RunParameters {
  BoundedText<63> Service;
  BoundedText<254> ServiceDir;
  BoundedText<254> TickData;
  BoundedText<254> DnldData;
  BoundedText<254> OutputData;
  std::array<std::int16_t, kMaxOutputColumns> OutputFmt{kSymbolColumn, kCloseColumn, kDateColumn, kTypeColumn,
                                                        kVolumeColumn};
  std::int16_t HistFlg = 0;
  DateText BegDate;
  DateText EndDate;
  char Frequency = 'D';
  std::int8_t VolumeDiv = 0;

  /// The path values as the parameter file spelled them, before upper-casing:
  /// a file the run creates takes this spelling.
  std::string DnldDataWritten;
  std::string OutputDataWritten;
  std::string TickDataWritten;
  std::string ServiceDirWritten;
  /// BegDate and EndDate as written: a four-digit year keeps its century
  /// for the databases' date window.
  std::string BegDateWritten;
  std::string EndDateWritten;
};

/// Resets the parameters and reads the file ParameterFileName names;
/// 0, or 1 when it cannot be opened (reported as "Can't Process File:").
std::int16_t ParseParameterFile(Conversion& conv);

/// Parses a column list such as "Symbol,Date,Close" into OutputFmt.
void ParseColumnList(Conversion& conv, std::string_view value);

/// Applies one key and value as a parameter-file line would.
void ApplyParameter(Conversion& conv, std::string_view key, std::string_view value);

}  // namespace qrfx
