#pragma once
// How far a run has come, as events that a window shows: the service being
// converted, the security whose prices are being written, the position in
// a database's listing. A conversion on another thread keeps its events and
// the run's thread shows them in order.

#include <cstdint>
#include <string_view>

namespace qrfx {

class ConsoleWindow;

enum class ProgressKind : std::uint8_t {
  kService,   ///< "Converting file for: <name>" as the run starts
  kSecurity,  ///< "Processing: <symbol>" as a security's prices begin
  kPosition,  ///< the status line of a database reader: "<noun> 3 of 462, 1200 price lines"
  kReading,   ///< the status line of a download being read: lines, bytes of total, speed
  kDone,      ///< the reader has ended: the status line is cleared
};

struct ProgressEvent {
  ProgressKind kind = ProgressKind::kSecurity;
  /// The service's name, the security's symbol, or the noun of a listing's
  /// securities ("Issue").
  std::string_view name = {};
  long position = 0;       ///< A listing's position; the bytes read (kReading).
  long total = 0;          ///< The listing's count; the download's size, 0 when unknown (kReading).
  std::int64_t lines = 0;  ///< Price lines written so far (kPosition); lines read (kReading).
  std::int64_t rate = 0;   ///< Bytes read a second (kReading).
};

/// Shows an event as the windows do: a line of text, or the status line.
void RenderProgress(ConsoleWindow& window, const ProgressEvent& event);

}  // namespace qrfx
