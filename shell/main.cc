// qrfx: the Tarvelle Conversion Filter.

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "core/conversion.h"
#include "databases/metastock_conversion.h"
#include "databases/metastock_error.h"
#include "platform/clock.h"
#include "platform/stream_console.h"
#include "shell/command_line.h"
#include "shell/start_shell.h"

int main(int argc, char** argv) {
  using namespace qrfx;
  CommandLine cl = ParseCommandLine(argc, argv);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "qrfx: %s\nTry 'qrfx --help' for more information.\n", cl.error.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }

  std::unique_ptr<Clock> clock;
  if (cl.today) {
    clock = std::make_unique<FixedClock>(*cl.today);
  } else {
    clock = std::make_unique<SystemClock>();
  }

  if (!cl.list_database.empty()) {
    // A listing of a MetaStock directory, without a run.
    StreamConsole console;
    Conversion conv(console, *clock);
    for (const auto& [letter, dir] : cl.drives) conv.paths.MapDrive(letter, dir);
    int status = 0;
    try {
      ListMetaStockDatabase(conv, cl.list_database);
    } catch (const MetaStockError& e) {
      status = e.code;
    }
    console.Flush();
    return status;
  }

  if (cl.arguments.empty()) {
    std::fputs("Usage: qrfx [OPTION]... PARAMFILE [STATUSFILE]\n"
               "Try 'qrfx --help' for more information.\n",
               stderr);
    return 2;
  }

  StreamConsole console;
  Conversion conv(console, *clock);
  for (const auto& [letter, dir] : cl.drives) conv.paths.MapDrive(letter, dir);
  StartShell(conv, cl.arguments);
  console.RunEventLoop();
  console.Flush();
  return ExitStatus(conv);
}
