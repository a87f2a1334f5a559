#pragma once
// The open-file dialog on the terminal: its layout, drawing and keys over a
// FileDialogModel. The terminal window runs it as a modal box.

#include <optional>
#include <string>
#include <vector>

#include "console/file_dialog.h"
#include "console/line_editor.h"
#include "console/screen.h"

namespace qrfx {

class FileDialogView {
 public:
  enum class State { kOpen, kChosen, kCancelled };
  /// The dialog's keys.
  static constexpr const char* kKeyHints = "Up/Down Choose   Enter Open   Tab Files of type   Esc Cancel";

  explicit FileDialogView(std::vector<FileFilter> filters);

  /// Draws the dialog; sets where the edit field wants the cursor.
  void Paint(Screen& screen, int& cursor_y, int& cursor_x);
  /// Takes a key or a click (as laid out by the last Paint).
  State HandleKey(const Key& key);
  /// A message the dialog wants shown in a box, once.
  std::optional<std::string> TakeMessage();
  /// The chosen file's path, after kChosen.
  const std::string& chosen() const { return model_.chosen(); }

 private:
  // The dialog's rows and columns on the screen.
  struct Layout {
    int y = 0, x = 0, h = 0, w = 0;
    int field_row = 0, folder_row = 0;
    int list_row = 0, list_x = 0, list_rows = 1, list_w = 1;
    int filter_row = 0, button_row = 0;
    int hint_row = -1;  // -1 when the box has no room for the key hints
    int ok_column = 0, cancel_column = 0;
    std::vector<int> filter_columns;
  };
  void LayOut(int columns, int lines);
  void Select(int index);
  void ShowFolder();
  void SelectFolderLeft(const std::string& left);
  void SelectFilter(int index);
  State Accept(bool from_list);
  State HandleClick(const Key& key);

  FileDialogModel model_;
  LineEditor field_;
  int selected_ = 0;
  int list_top_ = 0;
  Layout at_;
  std::optional<std::string> message_;
};

}  // namespace qrfx
