#include "shell/start_shell.h"

#include "core/conversion.h"
#include "core/run_files.h"
#include "core/run_report.h"
#include "platform/current_folder.h"
#include "run/conversion_run.h"
#include "shell/database_browser.h"
#include "shell/help_topics.h"

namespace qrfx {
namespace {

const char kTitle[] = "Tarvelle Conversion Filter";
const char kAboutText[] = "QRFX.EXE - Tarvelle Conversion Filter";
const char kRunBusyCaption[] = "Parameter File";
const char kRunBusyText[] =
    "A conversion is still running. Choose the next parameter file when it is complete.";
const char kExitCaption[] = "Exit";
const char kExitText[] =
    "A conversion is still running. End it and leave the program? What it has written is thrown away; "
    "an output file keeps what it held before.";
const char kEndedText[] =
    "A MetaStock file error has ended the program's conversions. Close the window to end the program.";

// The chosen file's folder becomes the current one, as the open-file dialog
// of the program's old home made it, so that the relative names inside a
// parameter file are found beside it. Returns the path that names the chosen
// file from there.
std::string EnterChosenFolder(const std::string& chosen) {
  std::size_t slash = chosen.rfind('/');
  if (slash == std::string::npos) return chosen;
  std::string folder = slash == 0 ? "/" : chosen.substr(0, slash);
  if (!ChangeCurrentFolder(folder)) return chosen;
  if (chosen.front() == '/') return chosen;
  std::string name = chosen.substr(slash + 1);
  std::string path = CurrentFolder();
  if (path.empty()) return name;
  if (path.back() != '/') path += '/';
  path += name;
  return path.size() <= decltype(Conversion::ParameterFileName)::kCapacity ? path : name;
}

void KeepEnd(const RunsEnded& ended, Status status) {
  if (status.fatal()) *ended = std::move(status);
}

}  // namespace

MenuCallback RunCommand(Conversion& conv, RunsEnded ended, std::function<Status(WindowHandle, int)> start) {
  return [&conv, ended = std::move(ended), start = std::move(start)](WindowHandle window, int id) {
    if (ended->fatal()) {
      conv.window.ShowMessage(kRunBusyCaption, kEndedText);
      return;
    }
    KeepEnd(ended, start(window, id));
  };
}

Status RunGuarded(Conversion& conv) {
  // A new run's report is shown as it is written, even where the user had scrolled back.
  conv.window.FollowText(kMainWindow);
  Status status;
  try {
    status = RunConversion(conv);
  } catch (const MainWindowClosed&) {
    // The window went while the run was writing: it ends as interrupted.
    conv.run_interrupted = true;
    EndInterruptedRun(conv);
    throw;
  }
  if (!status.fatal()) return status;
  // A database error: the lines already written stay in the output file; a
  // database keeps only whole runs.
  KeepRunFiles(conv);
  conv.report.StatusCode = kFileError;
  conv.report.StatusMessage = "ERROR: ";
  conv.report.StatusMessage.append(status.text());
  conv.report.error_number = static_cast<std::int16_t>(status.fatal_number());
  WriteStatusFile(conv);
  conv.window.Flush();
  return status;
}

void StartShell(Conversion& conv, const std::vector<std::string>& arguments, const std::string& browse_dir) {
  conv.report.StatusCode = 0;
  WindowHandle main = conv.window.GetCurrentWindow();
  conv.window.SetWindowTitle(main, kTitle);
  conv.window.SetAboutText(kAboutText);
  for (const HelpItem& item : HelpMenuItems()) {
    conv.window.AppendMenuItem(main, MenuPlace::kHelp, item.label, item.id);
    conv.window.SetMenuCommand(main, item.id,
                               [&conv](WindowHandle w, int id) { ShowHelpTopic(conv, w, id); });
  }
  const RunsEnded ended = std::make_shared<Status>();
  conv.window.InsertMenuItem(main, MenuPlace::kFile, 0, "&Parameter File", kParameterFileId);
  conv.window.SetMenuCommand(main, kParameterFileId, RunCommand(conv, ended, [&conv](WindowHandle w, int id) {
                               return ChooseParameterFile(conv, w, id);
                             }));
  conv.window.InsertMenuItem(main, MenuPlace::kFile, 1, "&Browse Database...", kBrowseDatabaseId);
  conv.window.SetMenuCommand(
      main, kBrowseDatabaseId,
      RunCommand(conv, ended, [&conv](WindowHandle w, int id) { return ChooseDatabase(conv, w, id); }));
  conv.window.AppendMenuItem(main, MenuPlace::kBar, "E&xit", kExitId);
  // Both Exits ask first while a run is converting.
  for (int id : {kExitId, kFileExitId})
    conv.window.SetMenuCommand(main, id, [&conv](WindowHandle w, int item) { ExitProgram(conv, w, item); });
  conv.window.DrawMenuBar(main);
  // F1: what the program is for from the main window, how it is worked from a help window.
  conv.window.SetContextHelp(HelpPlace::kMain, kHelpDescription);
  conv.window.SetContextHelp(HelpPlace::kOther, kHelpOperation);

  // Upper-cased a to z, as typed for the file system.
  conv.ParameterFileName.AssignUpperCased(arguments.empty() ? std::string() : arguments[0]);
  conv.StatusFileName.AssignUpperCased(arguments.size() > 1 ? arguments[1] : std::string());

  if (!browse_dir.empty()) {
    KeepEnd(ended, BrowseDatabase(conv, browse_dir));
    return;
  }
  if (conv.ParameterFileName.empty()) {
    // Settings of the command line are a whole run without a file.
    KeepEnd(ended,
            conv.settings.empty() ? ChooseParameterFile(conv, main, kParameterFileId) : RunGuarded(conv));
    return;
  }

  std::string_view name = conv.ParameterFileName.view();
  if (conv.ParameterFileName.Test(conv.paths) != kPathFile &&
      !(name.size() >= 4 && name[name.size() - 4] == '.')) {
    conv.ParameterFileName.append(".PAR");
  }
  Status status = RunGuarded(conv);
  if (status.is(kParameterError)) {
    // The parameter file could not be opened: an older status file must not
    // go on saying that all went well.
    WriteStatusFile(conv);
  }
  KeepEnd(ended, std::move(status));
  if (!conv.StatusFileName.empty()) conv.window.CloseMainWindow();
}

Status ChooseParameterFile(Conversion& conv, WindowHandle owner, int) {
  if (conv.run_in_progress) {
    // The run state exists once: a second run must wait for this one.
    conv.window.ShowMessage(kRunBusyCaption, kRunBusyText);
    return {};
  }
  std::optional<std::string> chosen =
      conv.window.ChooseFile(owner, {{"Parameter Files", "*.par"}, {"All Filess", "*.*"}});
  if (!chosen) {
    conv.ParameterFileName.clear();
    return {};
  }
  conv.ParameterFileName = EnterChosenFolder(*chosen);
  return RunGuarded(conv);
}

void ExitProgram(Conversion& conv, WindowHandle, int) {
  if (!conv.run_in_progress) {
    conv.window.CloseMainWindow();
    return;
  }
  if (!conv.window.AskYesNo(kExitCaption, kExitText)) return;  // the run goes on
  conv.window.CloseMainWindow();
  // The run ends here, not at the next line it would write.
  throw MainWindowClosed{};
}

int ExitStatus(const Conversion& conv) {
  if (conv.run_interrupted) return kInterruptedExitStatus;
  if (conv.report.StatusCode != 0 && conv.report.error_number != 0) return conv.report.error_number;
  return conv.report.StatusCode;
}

}  // namespace qrfx
