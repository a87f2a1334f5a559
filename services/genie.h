#pragma once
// GEnie quote-session captures.

#include <cstdint>
#include <string_view>

#include "core/field_splitter.h"
#include "core/help_text.h"
#include "core/status.h"

namespace qrfx {

struct ReaderContext;

/// Reads the whole input and emits its prices; the reader's result.
Status ReadGenieCapture(ReaderContext& ctx);
/// Volumes, in hundreds already, are kept unless VolumeDiv is above 0.
inline constexpr std::int32_t kGenieVolumeDivisor = 1;

/// The field table of a quote line: nine fixed-column fields.
void ConfigureGenieQuoteLine(FieldTable& t);

/// The fields of a quote line that the reader uses, numbered as in
/// ConfigureGenieQuoteLine.
struct GenieQuoteFields {
  FieldValue tick;          // 0
  FieldValue type;          // 2
  FieldValue class_letter;  // 3
  FieldValue date;          // 4
  FieldValue first;         // 5: High, NAV or Bid
  FieldValue second;        // 6: Low
  FieldValue third;         // 7: Close
  FieldValue volume;        // 8
};

/// Converts those fields as SplitFields with ConfigureGenieQuoteLine does,
/// without the fields the reader does not use; with the tick, type and class
/// letter only when first (the first quote line of a request).
void SplitGenieQuoteLine(ReaderContext& ctx, std::string_view line, bool first, GenieQuoteFields& fields);

/// The Help menu's topic on what the reader reads.
extern const HelpText kGenieHelp;

}  // namespace qrfx
