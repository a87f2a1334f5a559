#pragma once
// The console-window platform: scrolling text windows with standard menus.
// The conversion and the shell write every screen text through this
// interface; the back-ends (stream, terminal, recording) realise it.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/browser_list.h"
#include "console/price_chart.h"
#include "console/progress_event.h"

namespace qrfx {

/// A window of the platform; 0 is no window.
using WindowHandle = int;

/// The main window, which the platform creates before the program starts.
constexpr WindowHandle kMainWindow = 1;

/// Option bits of CreateConsoleWindow.
enum WindowOption : unsigned {
  kStandardMenus = 1,    ///< File and Help menus of the platform.
  kFileExitEnabled = 2,  ///< File > Exit works in a window other than the main one.
  kOwnedByMain = 4,      ///< Closes with the main window.
};

/// The pop-ups of a window's menu bar, and the bar itself.
enum class MenuPlace { kBar, kFile, kHelp };

/// Ids the platform binds itself.
constexpr int kSaveBufferId = 33;
constexpr int kFileExitId = 34;
constexpr int kAboutId = 35;

/// The kinds of window whose F1 key a menu command can answer.
enum class HelpPlace { kMain, kOther };

/// Called when a menu item is chosen, with the window whose menu was used and the id.
using MenuCallback = std::function<void(WindowHandle, int)>;

/// One filter of the open-file dialog: a label and a pattern such as "*.par".
struct FileFilter {
  std::string label;
  std::string pattern;
};

/// The prices of one row of a browsed database, in date order; closes_only
/// is set when its records hold no open, high and low.
using BrowserPrices = std::function<std::vector<ChartPrice>(int row, bool& closes_only)>;

/// How the user left the database browser.
struct BrowseOutcome {
  std::vector<int> marked;  ///< The marked rows, in the directory's order.
  bool convert = false;     ///< F5: convert the marked ones.
};

/// Thrown by PrintText once the main window has been closed while a run was
/// still writing: the program ends instead of writing on into no window.
struct MainWindowClosed {};

class ConsoleWindow {
 public:
  virtual ~ConsoleWindow() = default;

  /// Writes text into the current window character for character; may
  /// dispatch at most one pending window event before it returns.
  virtual void PrintText(std::string_view text) = 0;

  /// Opens a new visible window; an empty title means the module name.
  /// buffer_size 0 takes the default. Returns 0 when none can be made.
  virtual WindowHandle CreateConsoleWindow(std::string_view title, std::size_t buffer_size,
                                           unsigned options) = 0;
  /// Windows created afterwards get a text area of this size.
  virtual void SetNextWindowSize(int columns, int lines) = 0;
  /// The window PrintText writes to.
  virtual WindowHandle GetCurrentWindow() = 0;
  /// Makes a window current; returns the one that was current.
  virtual WindowHandle SetCurrentWindow(WindowHandle window) = 0;
  virtual void SetWindowTitle(WindowHandle window, std::string_view title) = 0;
  /// Text of the Help > About box (up to 512 characters).
  virtual void SetAboutText(std::string_view text) = 0;

  /// Appends an item to a pop-up or to the bar; "&" marks the selecting letter.
  virtual void AppendMenuItem(WindowHandle window, MenuPlace place, std::string_view label, int id) = 0;
  /// Inserts an item at a position of a pop-up (0 is the first).
  virtual void InsertMenuItem(WindowHandle window, MenuPlace place, int position, std::string_view label,
                              int id) = 0;
  /// Binds an item id (1 to 35) to a callback.
  virtual void SetMenuCommand(WindowHandle window, int id, MenuCallback callback) = 0;
  virtual void DrawMenuBar(WindowHandle window) = 0;

  /// Closes the main window and every window it owns.
  virtual void CloseMainWindow() = 0;
  /// Scrolls a window back by one page (its height less one line).
  virtual void SendPageUp(WindowHandle window) = 0;
  /// Shows a window's newest text and keeps it shown as more arrives.
  virtual void FollowText(WindowHandle window) = 0;
  /// F1 in a window of this kind chooses the menu item id.
  virtual void SetContextHelp(HelpPlace place, int id) = 0;
  /// True while any window is open.
  virtual bool AnyWindowOpen() = 0;
  /// Dispatches events until no window is open.
  virtual void RunEventLoop() = 0;

  /// The open-file dialog: the chosen path of an existing file, or nothing
  /// after a cancel. The first filter is selected.
  virtual std::optional<std::string> ChooseFile(WindowHandle owner,
                                                const std::vector<FileFilter>& filters) = 0;

  /// A message box with a caption; returns when the user has closed it.
  virtual void ShowMessage(std::string_view caption, std::string_view text) = 0;
  /// A message box asking a question: true when the user answers Yes, false
  /// for No (and where there is nobody to answer).
  virtual bool AskYesNo(std::string_view caption, std::string_view text) = 0;

  /// A question answered with a line of text (initial as the answer's
  /// start); nothing when the user cancels.
  virtual std::optional<std::string> AskText(std::string_view caption, std::string_view label,
                                             std::string_view initial) = 0;

  /// The database browser over the main window: a list of securities (the
  /// rows of marked marked), the chart of one; returns when the user leaves
  /// it or asks to convert.
  virtual BrowseOutcome Browse(std::string_view title, std::vector<BrowserRow> rows,
                               const BrowserPrices& prices, const std::vector<int>& marked) = 0;

  /// A line of progress shown outside the text (a status line); empty clears it.
  virtual void ShowStatusLine(std::string_view text) = 0;

  /// Shows how far the run has come: as text or on the status line.
  virtual void ShowProgress(const ProgressEvent& event) { RenderProgress(*this, event); }

  /// The diagnostics of a run that has ended, which its report leaves out
  /// (one line each, without the program's name); an empty list clears them.
  virtual void ShowNotes(const std::vector<std::string>& notes) = 0;

  /// Writes out anything still buffered.
  virtual void Flush() = 0;

  /// The system's error number of the first write of text that failed (a
  /// closed standard output); 0 while all of it is written.
  virtual int WriteError() const { return 0; }
};

}  // namespace qrfx
