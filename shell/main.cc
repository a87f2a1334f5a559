// qrfx: the Tarvelle Conversion Filter.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "console/stream_console.h"
#include "console/terminal_console.h"
#include "console/terminal_type.h"
#include "core/conversion.h"
#include "core/parameter_file.h"
#include "core/value_parsers.h"
#include "databases/metastock_listing.h"
#include "platform/clock.h"
#include "platform/file_status.h"
#include "platform/interrupt_cleanup.h"
#include "shell/command_line.h"
#include "shell/start_shell.h"

namespace {

// The executable's file name without folder and extension.
std::string ModuleName(const char* argv0) {
  std::string name = argv0 == nullptr ? "" : argv0;
  if (std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name.empty() ? "qrfx" : name;
}

// --check: a run that reads every file and writes none; its notes and the
// status it would end with go to standard output.
int CheckRun(const qrfx::CommandLine& cl, const qrfx::Clock& clock) {
  using namespace qrfx;
  SilentConsole console;
  Conversion conv(console, clock);
  for (const auto& [letter, dir] : cl.drives) conv.paths.MapDrive(letter, dir);
  conv.check_only = true;
  conv.settings = cl.settings;
  StartShell(conv, cl.arguments);  // the outcome is in the report
  for (const std::string& note : console.notes()) std::printf("qrfx: %s\n", note.c_str());
  int status = ExitStatus(conv);
  if (conv.report.status_claimed || conv.StatusFileName.empty()) {
    std::string_view message = conv.report.StatusCode == 0 ? "No errors." : conv.report.StatusMessage.view();
    std::printf("qrfx: a run would end with \"%d %.*s\" (exit status %d)\n", conv.report.StatusCode,
                static_cast<int>(message.size()), message.data(), status);
  } else {
    std::printf("qrfx: a run would not start (exit status %d)\n", status);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qrfx;
  IgnoreWriteSignals();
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

  if (cl.check) return CheckRun(cl, *clock);

  if (!cl.list_database.empty()) {
    // A listing of a MetaStock directory, without a run.
    StreamConsole console;
    Conversion conv(console, *clock);
    for (const auto& [letter, dir] : cl.drives) conv.paths.MapDrive(letter, dir);
    // The output keys among the settings give the listing their form.
    for (const auto& [key, value] : cl.settings) {
      static_cast<void>(
          ApplyParameter(conv, TrimAndUnquote(key), TrimAndUnquote(value)));  // others do not matter here
    }
    if (conv.params.refused_key != nullptr) {
      std::fprintf(stderr, "qrfx: '--set' gives %s a value it does not take\n", conv.params.refused_key);
      return 2;
    }
    // A folder that is not there is a mistake on the command line, not a database error.
    if (const std::string real = conv.paths.Resolve(cl.list_database); !IsDirectory(real)) {
      const bool exists = conv.paths.Test(cl.list_database) != kPathMissing;
      std::fprintf(stderr, "qrfx: '--list-database' takes a folder: '%s' %s\n", cl.list_database.c_str(),
                   exists ? "is not a folder" : "does not exist");
      return 2;
    }
    if (conv.params.form.sink == OutputSink::kSqlite && conv.params.OutputData.empty()) {
      std::fputs(
          "qrfx: a listing with OutputStyle=SQLITE is written into a database: name it with "
          "'--set OutputData=FILE'\n",
          stderr);
      return 2;
    }
    const int status = ListMetaStockDatabase(conv, cl.list_database);
    console.Flush();
    return status;
  }

  // A signal waits until it is known whether the run is unattended.
  HoldInterrupts();
  // The window needs a terminal on both sides; a status file means another
  // program is driving the run, so the report goes to standard output.
  bool interactive = !cl.batch && cl.arguments.size() < 2 && StandardStreamsAreTerminals();
  if (!cl.browse.empty() && !interactive) {
    std::fputs("qrfx: '--browse' needs the window: a terminal on standard input and output\n", stderr);
    return 2;
  }
  // Settings on the command line make a run without a parameter file.
  if (cl.arguments.empty() && cl.settings.empty() && !interactive) {
    std::fputs(
        "Usage: qrfx [OPTION]... PARAMFILE [STATUSFILE]\n"
        "Try 'qrfx --help' for more information.\n",
        stderr);
    return 2;
  }

  std::unique_ptr<ConsoleWindow> console;
  TerminalConsole* terminal = nullptr;
  if (interactive) {
    std::string why;
    std::unique_ptr<TerminalConsole> window =
        TerminalConsole::Create(ModuleName(argv[0]), cl.code_page, &why);
    if (window) {
      terminal = window.get();
      console = std::move(window);
    } else {
      std::fprintf(stderr, "qrfx: Could not create main window: %s.\n", why.c_str());
      // Without a parameter file there is nothing to do but ask for one.
      if (cl.arguments.empty()) return 2;
      std::fputs("qrfx: the report follows on standard output.\n", stderr);
    }
  }
  if (!console) {
    console = std::make_unique<StreamConsole>();
    // Unattended: a signal removes the run's temporary files and says so in the status file.
    InstallInterruptCleanup();
  } else {
    ReleaseHeldInterrupts();
  }

  int status = 0;
  {
    Conversion conv(*console, *clock);
    for (const auto& [letter, dir] : cl.drives) conv.paths.MapDrive(letter, dir);
    conv.jobs = cl.jobs;
    conv.settings = cl.settings;
    try {
      StartShell(conv, cl.arguments, cl.browse);
      console->RunEventLoop();
    } catch (const MainWindowClosed&) {
      // The window was closed while a run was writing: the program ends here.
    }
    console->Flush();
    status = ExitStatus(conv);
  }
  if (terminal != nullptr && terminal->interrupted()) status = kInterruptedExitStatus;
  console.reset();
  return status;
}
