#include "shell/start_shell.h"

#include "core/conversion.h"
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

}  // namespace

std::int16_t RunGuarded(Conversion& conv) {
  if (conv.fatal_exit_code != 0) return 0;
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
  if (!status.fatal()) return status.code();
  // A database error: the lines already written stay in the output file; a
  // database keeps only whole runs.
  KeepRunFiles(conv);
  conv.fatal_exit_code = status.fatal_number();
  conv.report.StatusCode = kFileError;
  conv.report.StatusMessage = "ERROR: ";
  conv.report.StatusMessage.append(status.text());
  WriteStatusFile(conv);
  conv.window.Flush();
  return 0;
}

std::int16_t StartShell(Conversion& conv, const std::vector<std::string>& arguments,
                        const std::string& browse_dir) {
  conv.report.StatusCode = 0;
  WindowHandle main = conv.window.GetCurrentWindow();
  conv.window.SetWindowTitle(main, kTitle);
  conv.window.SetAboutText(kAboutText);
  for (const HelpItem& item : HelpMenuItems()) {
    conv.window.AppendMenuItem(main, MenuPlace::kHelp, item.label, item.id);
    conv.window.SetMenuCommand(main, item.id,
                               [&conv](WindowHandle w, int id) { ShowHelpTopic(conv, w, id); });
  }
  conv.window.InsertMenuItem(main, MenuPlace::kFile, 0, "&Parameter File", kParameterFileId);
  conv.window.SetMenuCommand(main, kParameterFileId,
                             [&conv](WindowHandle w, int id) { ChooseParameterFile(conv, w, id); });
  conv.window.InsertMenuItem(main, MenuPlace::kFile, 1, "&Browse Database...", kBrowseDatabaseId);
  conv.window.SetMenuCommand(main, kBrowseDatabaseId,
                             [&conv](WindowHandle w, int id) { ChooseDatabase(conv, w, id); });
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

  if (!browse_dir.empty()) return BrowseDatabase(conv, browse_dir);
  if (conv.ParameterFileName.empty()) {
    // Settings of the command line are a whole run without a file.
    if (conv.settings.empty()) return ChooseParameterFile(conv, main, kParameterFileId);
    static_cast<void>(RunGuarded(conv));  // the outcome is in the report
    return 0;
  }

  std::string_view name = conv.ParameterFileName.view();
  if (conv.ParameterFileName.Test(conv.paths) != kPathFile &&
      !(name.size() >= 4 && name[name.size() - 4] == '.')) {
    conv.ParameterFileName.append(".PAR");
  }
  if (RunGuarded(conv) == 1) {
    // The parameter file could not be opened: an older status file must not
    // go on saying that all went well.
    WriteStatusFile(conv);
  }
  if (!conv.StatusFileName.empty()) conv.window.CloseMainWindow();
  return 0;
}

std::int16_t ChooseParameterFile(Conversion& conv, WindowHandle owner, int) {
  if (conv.run_in_progress) {
    // The run state exists once: a second run must wait for this one.
    conv.window.ShowMessage(kRunBusyCaption, kRunBusyText);
    return 0;
  }
  if (conv.fatal_exit_code != 0) {
    // The program ends with the error's number once the window closes.
    conv.window.ShowMessage(kRunBusyCaption, kEndedText);
    return 0;
  }
  std::optional<std::string> chosen =
      conv.window.ChooseFile(owner, {{"Parameter Files", "*.par"}, {"All Filess", "*.*"}});
  if (!chosen) {
    conv.ParameterFileName.clear();
    return 0;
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
  if (conv.fatal_exit_code != 0) return conv.fatal_exit_code;
  if (conv.report.StatusCode != 0 && conv.report.ErrorNumber != 0) return conv.report.ErrorNumber;
  return conv.report.StatusCode;
}

}  // namespace qrfx
