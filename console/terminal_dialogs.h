#pragma once
// The modal boxes of the terminal window: message boxes, the Yes/No
// question, a line of text to type, the open-file dialog, the Save Buffer
// prompt, the list of a run's notes and the database browser. Each box takes
// the keys until it is answered; the windows stay painted below it, and the
// status line names the box's keys.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_window.h"
#include "console/screen.h"
#include "console/terminal_drawing.h"
#include "console/window_set.h"

namespace qrfx {

class TerminalDialogs {
 public:
  /// What a box needs of the window it opens over.
  class Host {
   public:
    virtual ~Host() = default;
    /// A box opens: the menus close.
    virtual void ModalOpened() = 0;
    /// True once a signal has closed the windows: the box gives up.
    virtual bool Interrupted() = 0;
    /// Repaints the screen if anything changed since the last time.
    virtual void RedrawIfChanged() = 0;
    /// Something changed: the screen is to be repainted.
    virtual void Changed() = 0;
    /// The terminal has been resized.
    virtual void Resized() = 0;
  };

  TerminalDialogs(Screen& screen, TerminalDrawing& drawing, Host& host)
      : screen_(screen), drawing_(drawing), host_(host) {}

  void MessageBox(std::string_view caption, std::string_view text);
  /// True for Yes (y or Enter), false for No (n or Escape).
  bool AskYesNo(std::string_view caption, std::string_view text);
  /// The text typed, or nothing after Escape; hint names the keys below the field.
  std::optional<std::string> PromptText(std::string_view caption, std::string_view label, std::string initial,
                                        std::string_view hint = "Enter Save   Esc Cancel");
  /// A question answered with a line of text; nothing after Escape.
  std::optional<std::string> AskText(std::string_view caption, std::string_view label,
                                     std::string_view initial);
  /// The database browser over the windows, until the user leaves it or asks to convert.
  BrowseOutcome Browse(std::string_view title, std::vector<BrowserRow> rows, const BrowserPrices& prices,
                       const std::vector<int>& marked);
  std::optional<std::string> ChooseFile(const std::vector<FileFilter>& filters);
  /// Asks for a file name and writes the main window's title and text to it;
  /// returns what the status line says about it when the text was saved.
  std::optional<std::string> SaveBuffer(const WindowSet& windows);
  /// The first of a run's notes in a message box.
  void ListNotes(const std::vector<std::string>& notes);

 private:
  /// Runs a box until its key handler returns true; painters stack. hints:
  /// the box's keys for the status line.
  void RunModal(const std::function<void()>& paint, const std::function<bool(const Key&)>& handle,
                std::string_view hints = {});
  /// Draws a centred box with a caption, wrapped text lines and a button row.
  void PaintDialog(std::string_view caption, const std::vector<std::string>& lines, std::string_view buttons,
                   Style button_style);

  Screen& screen_;
  TerminalDrawing& drawing_;
  Host& host_;
};

}  // namespace qrfx
