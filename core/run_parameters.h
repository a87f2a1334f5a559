#pragma once
// The settings of a run, read from its parameter file (core/parameter_file.h).

#include <array>
#include <cstdint>
#include <string>

#include "core/bounded_text.h"
#include "core/dates.h"
#include "core/delimited_layout.h"
#include "core/output_form.h"
#include "core/path_text.h"
#include "core/price_record.h"

namespace qrfx {

struct RunParameters {
  BoundedText<63> Service;
  /// Stored upper-cased; a file the run creates takes the spelling as written.
  PathText<254> ServiceDir;
  PathText<254> TickData;
  PathText<254> DnldData;
  PathText<254> OutputData;
  std::array<std::int16_t, kMaxOutputColumns> OutputFmt{kSymbolColumn, kCloseColumn, kDateColumn, kTypeColumn,
                                                        kVolumeColumn};
  std::int16_t HistFlg = 0;
  DateText BegDate;
  DateText EndDate;
  char Frequency = 'D';
  std::int8_t VolumeDiv = 0;
  /// Worker threads for the conversion; 0 or less: one per available core.
  std::int32_t Jobs = 0;
  /// Each security gets only the prices newer than the newest its target
  /// holds, added to what the target holds (Update=YES, --update).
  bool Update = false;

  /// The shape of the price lines: DateFormat, Header, Separator, Quote,
  /// LineEnd, and all of them at once by OutputStyle.
  OutputForm form;
  BoundedText<15> OutputStyle;  ///< The style's name, upper-cased; empty for none.
  BoundedText<15> Currency{"USD"};
  BoundedText<31> Namespace;
  /// The first output key whose value was refused; the run reports it.
  const char* refused_key = nullptr;
  /// BegDate and EndDate as written: a four-digit year keeps its century
  /// for the databases' date window.
  std::string beg_date_written;
  std::string end_date_written;
  /// How Service=CSV reads its files: DnldSeparator, DnldDateFormat,
  /// DecimalComma, DnldSymbol and DnldFmt.
  DelimitedLayout dnld_layout;
};

}  // namespace qrfx
