/*
 * Shows the modal boxes and returns the user's answers. Each box gives RunModal a function that
 * paints it and one that takes its keys; the painter is laid over the normal drawing until the key
 * function returns true or an interrupt arrives. The answer lives in a local variable that starts
 * as the cancelled result, so an interrupted box looks to its caller like a cancelled one. Boxes
 * can nest, as when ChooseFile shows a message from inside its own key function.
 */
#include "console/terminal_dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/browser_view.h"
#include "console/file_dialog_view.h"
#include "console/line_editor.h"
#include "console/terminal_input.h"
#include "platform/current_folder.h"
#include "platform/dos_path.h"
#include "platform/file_status.h"
#include "platform/text_file.h"

namespace qrfx {
namespace {

// Splits a message into lines of at most width characters, at blanks where possible.
std::vector<std::string> WrapText(std::string_view text, int width) {
  std::vector<std::string> lines;
  // Widths below 8, negative ones included, count as 8, so each cut takes at least one character
  // and the loop ends.
  auto w = static_cast<std::size_t>(std::max(width, 8));
  while (true) {
    std::size_t nl = text.find('\n');
    std::string_view para = text.substr(0, nl);
    // The body runs once even for an empty paragraph, which keeps blank lines in the message.
    do {
      std::size_t cut = para.size();
      if (cut > w) {
        // A blank at position w still counts, as the line before it is exactly w long. With w at
        // 8, "one two three" is cut at 7 into "one two" and "three".
        cut = para.rfind(' ', w);
        // With no blank to use, or only one at the very start, the word itself is cut at w.
        if (cut == std::string_view::npos || cut == 0) cut = w;
      }
      lines.emplace_back(para.substr(0, cut));
      para.remove_prefix(cut);
      while (!para.empty() && para.front() == ' ') para.remove_prefix(1);
    } while (!para.empty());
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace

void TerminalDialogs::ListNotes(const std::vector<std::string>& notes) {
  constexpr std::size_t kMaxListed = 12;
  std::string text;
  for (std::size_t i = 0; i < notes.size() && i < kMaxListed; ++i) text += "- " + notes[i] + "\n";
  // With 15 notes, 12 are listed and the last line says "... and 3 more".
  if (notes.size() > kMaxListed) text += "... and " + std::to_string(notes.size() - kMaxListed) + " more\n";
  // WrapText would turn a final newline into an empty line at the foot of the box.
  if (!text.empty()) text.pop_back();
  MessageBox("Notes on the last run", text);
}

// Returns nothing about why the box closed, so callers must set their result to the cancelled
// answer beforehand. The handler may call this again for a box on top.
void TerminalDialogs::RunModal(const std::function<void()>& paint,
                               const std::function<bool(const Key&)>& handle, std::string_view hints) {
  // Takes the overlay away also when an exception leaves the loop; paint refers to the caller's
  // locals and must not be called after they are gone.
  struct Overlay {
    TerminalDrawing& drawing;
    Overlay(TerminalDrawing& d, const std::function<void()>& p, std::string_view h) : drawing(d) {
      drawing.PushOverlay(p, h);
    }
    ~Overlay() { drawing.PopOverlay(); }
  } overlay(drawing_, paint, hints);
  host_.ModalOpened();
  host_.Changed();
  while (true) {
    if (host_.Interrupted()) break;
    host_.RedrawIfChanged();
    Key key = screen_.ReadKey(kKeyWaitMs);
    if (key.code == kKeyNone) continue;
    // Marked before the handler runs, so a box opened from inside it is drawn over an up-to-date
    // screen, and the next pass repaints what the key changed.
    host_.Changed();
    if (key.code == kKeyResize) {
      host_.Resized();
      continue;
    }
    if (handle(key)) break;
  }
  // Only marks the screen: the overlay is still in place here, and drawing now would show the
  // closed box again.
  host_.Changed();
}

void TerminalDialogs::PaintDialog(std::string_view caption, const std::vector<std::string>& lines,
                                  std::string_view buttons, Style button_style) {
  int columns = screen_.Columns(), rows = screen_.Lines();
  // A caption of 10 beside the 6 characters of "[ OK ]" gives 12 + 6 = 18 columns; a text line of
  // 20 widens that to 26. The screen width is the upper limit.
  int w = static_cast<int>(std::max(buttons.size(), caption.size() + 2)) + 6;
  for (const auto& line : lines) w = std::max(w, static_cast<int>(line.size()) + 6);
  w = std::min(w, columns);
  // Three lines make a box 8 rows high. On a screen of 10 rows, 20 lines get a box of 10 that
  // shows the first 6, leaving the button row free.
  int h = std::min(static_cast<int>(lines.size()) + 5, rows);
  int y = std::max(0, (rows - h) / 2), x = std::max(0, (columns - w) / 2);
  screen_.Box(y, x, h, w, caption, Style::kDialogFrame, Style::kDialog);
  for (int i = 0; i < static_cast<int>(lines.size()) && i < h - 4; ++i)
    screen_.Put(y + 2 + i, x + 3, lines[static_cast<std::size_t>(i)], w - 6, Style::kDialog);
  screen_.Put(y + h - 2, x + std::max(1, (w - static_cast<int>(buttons.size())) / 2), buttons, w - 2,
              button_style);
}

void TerminalDialogs::MessageBox(std::string_view caption, std::string_view text) {
  // Wrapped once, for the width at opening: a screen of 80 columns gives lines of 64, one of 60
  // gives 52.
  std::vector<std::string> lines = WrapText(text, std::min(screen_.Columns() - 8, 64));
  RunModal([&] { PaintDialog(caption, lines, "[ OK ]", Style::kButton); },
           [](const Key& key) {
             return key.code == kKeyEnter || key.code == kKeyEscape || key.code == ' ' ||
                    key.Letter() == 'o' || (key.code == kKeyMouse && key.click);
           },
           "Enter OK  Esc Close");
}

bool TerminalDialogs::AskYesNo(std::string_view caption, std::string_view text) {
  std::vector<std::string> lines = WrapText(text, std::min(screen_.Columns() - 8, 64));
  // Stays No after N, Esc or an interrupt; Y and Enter alone make it Yes.
  bool yes = false;
  RunModal([&] { PaintDialog(caption, lines, "[ Yes ]   [ No ]", Style::kDialog); },
           [&](const Key& key) {
             char c = key.Letter();
             if (c == 'y' || key.code == kKeyEnter) {
               yes = true;
               return true;
             }
             return c == 'n' || key.code == kKeyEscape;
           },
           "Y Yes  N No  Esc No");
  return yes;
}

// Gives nothing after Esc or an interrupt, but an empty string when Enter is pressed on an empty
// field; callers must tell the two apart.
std::optional<std::string> TerminalDialogs::PromptText(std::string_view caption, std::string_view label,
                                                       std::string initial, std::string_view hint) {
  LineEditor field;
  field.Set(std::move(initial));
  auto paint = [&] {
    // Worked out at every painting, so the box is centred again after a resize.
    int w = std::min(screen_.Columns(), 64), h = std::min(screen_.Lines(), 7);
    int y = std::max(0, (screen_.Lines() - h) / 2), x = std::max(0, (screen_.Columns() - w) / 2);
    screen_.Box(y, x, h, w, caption, Style::kDialogFrame, Style::kDialog);
    screen_.Put(y + 1, x + 2, label, w - 4, Style::kDialog);
    drawing_.cursor().x = field.Draw(screen_, y + 3, x + 2, w - 4);
    drawing_.cursor().y = y + 3;
    screen_.Put(y + h - 2, x + 2, hint, w - 4, Style::kDialog);
  };
  std::optional<std::string> result;
  RunModal(
      paint,
      [&](const Key& key) {
        if (key.code == kKeyEscape) return true;
        if (key.code == kKeyEnter) {
          result = field.text();
          return true;
        }
        field.Handle(key);
        return false;
      },
      hint);
  return result;
}

std::optional<std::string> TerminalDialogs::AskText(std::string_view caption, std::string_view label,
                                                    std::string_view initial) {
  return PromptText(caption, label, std::string(initial), "Enter OK   Esc Cancel");
}

BrowseOutcome TerminalDialogs::Browse(std::string_view title, std::vector<BrowserRow> rows,
                                      const BrowserPrices& prices, const std::vector<int>& marked) {
  BrowserView view{std::string(title), std::move(rows), prices};
  for (int row : marked) view.Mark(row);
  BrowseOutcome outcome;
  RunModal([&] { view.Paint(screen_); },
           [&](const Key& key) {
             BrowserView::State state = view.HandleKey(key);
             if (state == BrowserView::State::kOpen) return false;
             outcome.convert = state == BrowserView::State::kConvert;
             // The marks are handed back also when the box closes without converting. After an
             // interrupt the outcome stays as it was constructed.
             outcome.marked = view.list().Marked();
             return true;
           });
  return outcome;
}

// Returns the notice only when the text has been written. Nothing means that the user backed out,
// the main window closed, or a failure was already shown in a box.
std::optional<std::string> TerminalDialogs::SaveBuffer(const WindowSet& windows) {
  std::optional<std::string> name =
      PromptText("Save Buffer", "Save the window's text to the file:", windows.module_name() + ".LOG");
  if (!name || name->empty()) return std::nullopt;
  if (TestRealPath(*name) != kPathMissing) {
    if (IsDirectory(*name)) {
      MessageBox("Save Buffer", *name + " is a folder.");
      return std::nullopt;
    }
    if (!AskYesNo("Save Buffer", *name + " already exists.\nReplace it?")) return std::nullopt;
  }
  // A signal during the boxes above may have closed the main window, so its text is fetched only
  // after this test.
  if (!windows.main_open()) return std::nullopt;
  const WindowSet::Window& main = windows.main();
  FileWriter file;
  if (!file.Create(*name)) {
    MessageBox("Save Buffer", "Could not create " + *name + ": " + std::strerror(errno));
    return std::nullopt;
  }
  file.WriteText(main.title);
  file.WriteText("\n");
  file.WriteText(main.text.text());
  // Buffered text may fail to reach the file only now, so success is not reported before Close.
  if (!file.Close()) {
    MessageBox("Save Buffer", "Could not write " + *name + ".");
    return std::nullopt;
  }
  // The whole path: the current folder may be one a dialog chose.
  std::string path = *name;
  // The name is not empty, as tested above, so front() is valid. "A.LOG" in "/tmp" becomes
  // "/tmp/A.LOG"; a folder of "/" gets no second slash.
  if (path.front() != '/') {
    std::string folder = CurrentFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    path = folder + path;
  }
  return "The text was saved to " + path + ".";
}

std::optional<std::string> TerminalDialogs::ChooseFile(const std::vector<FileFilter>& filters) {
  FileDialogView view(filters);
  std::optional<std::string> result;
  RunModal([&] { view.Paint(screen_, drawing_.cursor().y, drawing_.cursor().x); },
           [&](const Key& key) {
             FileDialogView::State state = view.HandleKey(key);
             // The message box runs on top of this one, and the dialog goes on afterwards if its
             // state is still kOpen.
             if (std::optional<std::string> message = view.TakeMessage()) MessageBox("Open", *message);
             if (state == FileDialogView::State::kChosen) result = view.chosen();
             return state != FileDialogView::State::kOpen;
           },
           FileDialogView::kKeyHints);
  return result;
}

}  // namespace qrfx
