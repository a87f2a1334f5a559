#pragma once
// Delphi quote-session captures.

#include <cstdint>

#include "core/help_text.h"
#include "core/status.h"

namespace qrfx {

struct ReaderContext;

/// Reads the whole input and emits its prices; the reader's result.
Status ReadDelphiCapture(ReaderContext& ctx);
/// Volumes are shown in hundreds unless VolumeDiv is above 0.
inline constexpr std::int32_t kDelphiVolumeDivisor = 100;

/// The Help menu's topic on what the reader reads.
extern const HelpText kDelphiHelp;

}  // namespace qrfx
