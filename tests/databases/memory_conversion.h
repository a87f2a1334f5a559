#pragma once
// A conversion of database files held in memory, without a folder: every
// date, the price lines to the window.

#include "console/stream_console.h"
#include "core/conversion.h"
#include "databases/database_context.h"
#include "databases/database_files.h"
#include "platform/clock.h"

namespace qrfx::test {

struct MemoryConversion {
  explicit MemoryConversion(const char* service_dir) {
    conv.params.ServiceDir = service_dir;
    conv.params.BegDate = "01/01/90";
    conv.params.EndDate = "12/31/30";
  }
  RecordingConsole console;
  FixedClock clock{{1996, 3, 15}};
  Conversion conv{console, clock};
  MemoryDatabaseFiles files;
  ConversionDatabaseContext reading{conv, files};
};

}  // namespace qrfx::test
