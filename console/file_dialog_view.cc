/*
 * Runs an open-file dialog over a FileDialogModel: Paint works out the layout and draws it, while
 * HandleKey turns keys and clicks into changes of the model, the selection or the edit field and
 * says whether the dialog goes on. Clicks and page keys read the layout in at_, so a Paint has to
 * come before them. Accept passes the typed text or the selected entry to the model. When that
 * fails, the dialog stays open and leaves a text in message_ for TakeMessage.
 */
#include "console/file_dialog_view.h"

#include <algorithm>

namespace qrfx {
namespace {

constexpr char kFilterLabel[] = "Files of type:";
constexpr char kOkButton[] = "[ OK ]";
constexpr char kCancelButton[] = "[ Cancel ]";

// The mark needs the model's pattern to match as well as the index, so no option is marked while
// another pattern is in force. Both prefixes take four characters, so the options keep their
// places when the mark moves.
std::string FilterOption(const FileDialogModel& model, int i) {
  const FileFilter& filter = model.filters()[static_cast<std::size_t>(i)];
  bool on = i == model.filter_index() && model.pattern() == filter.pattern;
  return std::string(on ? "(*) " : "( ) ") + filter.label;
}

}  // namespace

FileDialogView::FileDialogView(std::vector<FileFilter> filters) : model_(std::move(filters)) {}

void FileDialogView::LayOut(int columns, int lines) {
  Layout& a = at_;
  // The box is at most 74 by 22 and leaves at least one line of the screen free. On 80 by 24 it
  // gets w 74, h 22, y 1 and x 3, the hints go to row 21, the buttons to 20 and the filters to 19.
  a.w = std::min(columns, 74);
  a.h = std::min(lines - 1, 22);
  a.y = std::max(0, (lines - a.h) / 2);
  a.x = std::max(0, (columns - a.w) / 2);
  a.field_row = a.y + 1;
  a.folder_row = a.y + 2;
  // A small screen gives up the blank row above the list, then the key hints.
  bool roomy = a.h >= 16;
  a.hint_row = a.h >= 13 ? a.y + a.h - 2 : -1;
  a.button_row = a.y + a.h - (a.hint_row >= 0 ? 3 : 2);
  a.filter_row = a.button_row - 1;
  a.list_row = a.y + (roomy ? 4 : 3);
  a.list_x = a.x + 2;
  a.list_w = std::max(1, a.w - 4);
  // On 80 by 24 the list has 19 - 1 - 5 = 13 rows, 5 to 17, with row 18 blank. When the box is not
  // roomy, the added 1 gives that lower blank row to the list too.
  a.list_rows = std::max(1, a.filter_row - 1 - a.list_row + (roomy ? 0 : 1));
  // The buttons, 6 and 10 wide with a gap of 8, span 24 columns centred on the middle of the box.
  a.ok_column = a.x + a.w / 2 - 12;
  a.cancel_column = a.x + a.w / 2 + 2;
}

// Takes any index and clamps it, so callers may step past either end. The list scrolls just far
// enough to show the selection. An empty list gives selection 0 and leaves the edit field as it
// was.
void FileDialogView::Select(int index) {
  int n = static_cast<int>(model_.entries().size());
  selected_ = std::clamp(index, 0, std::max(0, n - 1));
  if (selected_ < list_top_) list_top_ = selected_;
  // With 13 rows and entry 20 selected, the top becomes 8 and the list shows 8 to 20.
  if (selected_ >= list_top_ + at_.list_rows) list_top_ = selected_ - at_.list_rows + 1;
  if (n > 0) {
    const FileDialogModel::Entry& e = model_.entries()[static_cast<std::size_t>(selected_)];
    // A folder empties the field, so that Enter falls through to the list entry in Accept instead
    // of taking an old file name as typed text.
    field_.Set(e.is_directory ? std::string() : e.name);
  }
}

void FileDialogView::ShowFolder() {
  list_top_ = 0;
  Select(0);
  // Has to follow Select, which puts the first entry's name in the field when that entry is a
  // file.
  field_.Set("");
}

// Takes the folder name as it was before the move. With left "/a/b" and the model now at "/a", the
// parent prefix is "/a/" and the entry "b" is selected. In other moves the selection stays where
// ShowFolder put it.
void FileDialogView::SelectFolderLeft(const std::string& left) {
  // Up from a folder: the cursor on the folder just left, not on "..".
  const std::string here = model_.FolderDisplayName();
  // The root already ends in a slash; adding another would make a prefix that matches nothing.
  const std::string parent = here == "/" ? here : here + "/";
  if (left.size() <= parent.size() || left.compare(0, parent.size(), parent) != 0) return;
  const std::string name = left.substr(parent.size());
  // A remaining slash means the move went up more than one level, so the folder left is not an
  // entry of this list.
  if (name.find('/') != std::string::npos) return;
  const auto& entries = model_.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].is_directory && entries[i].name == name) {
      Select(static_cast<int>(i));
      return;
    }
  }
}

// The old indices mean nothing in the newly filtered list. They are reset directly, not through
// Select, which keeps the text in the edit field.
void FileDialogView::SelectFilter(int index) {
  model_.SelectFilter(index);
  list_top_ = 0;
  selected_ = 0;
}

void FileDialogView::Paint(Screen& screen, int& cursor_y, int& cursor_x) {
  LayOut(screen.Columns(), screen.Lines());
  const Layout& a = at_;
  screen.Box(a.y, a.x, a.h, a.w, "Open", Style::kDialogFrame, Style::kDialog);
  screen.Put(a.field_row, a.x + 2, "File name:", 10, Style::kDialog);
  cursor_x = field_.Draw(screen, a.field_row, a.x + 13, a.w - 15);
  cursor_y = a.field_row;

  std::string folder = "Folder: " + model_.FolderDisplayName();
  // Keeps the end of a long path. The 11 characters of "Folder: ..." and the last a.w - 15 fill
  // exactly a.w - 4, and the test of a.w keeps that count above zero.
  if (static_cast<int>(folder.size()) > a.w - 4 && a.w > 15)
    folder = "Folder: ..." + folder.substr(folder.size() - static_cast<std::size_t>(a.w - 15));
  screen.Put(a.folder_row, a.x + 2, folder, a.w - 4, Style::kDialog);

  const auto& entries = model_.entries();
  int n = static_cast<int>(entries.size());
  // The list or the screen may have changed size since the last Select. With 20 entries and 13
  // rows the top can be 7 at most.
  list_top_ = std::clamp(list_top_, 0, std::max(0, n - a.list_rows));
  std::string shown;
  for (int row = 0; row < a.list_rows && list_top_ + row < n; ++row) {
    int index = list_top_ + row;
    const FileDialogModel::Entry& e = entries[static_cast<std::size_t>(index)];
    ShownLine(e.is_directory ? "[" + e.name + "]" : e.name, shown);
    Style style = index == selected_ ? Style::kListSelected : Style::kDialog;
    screen.Fill(a.list_row + row, a.list_x, a.list_w, style);
    screen.Put(a.list_row + row, a.list_x + 1, shown, a.list_w - 2, style);
  }
  if (entries.empty()) screen.Put(a.list_row, a.list_x + 1, "(nothing here)", a.list_w - 1, Style::kDialog);
  // Marks at the list's right edge say that it goes on above or below.
  int mark_x = a.list_x + a.list_w - 1;
  if (list_top_ > 0) screen.Mark(a.list_row, mark_x, '^', Style::kDialog);
  if (list_top_ + a.list_rows < n) screen.Mark(a.list_row + a.list_rows - 1, mark_x, 'v', Style::kDialog);

  // The filter options; the label goes first when the row is short.
  int count = static_cast<int>(model_.filters().size());
  int options_width = 0;
  // Each option counts three blanks after it; the test below takes the last three off again.
  for (int i = 0; i < count; ++i) options_width += static_cast<int>(FilterOption(model_, i).size()) + 3;
  int x = a.x + 2;
  int label_width = static_cast<int>(sizeof kFilterLabel - 1) + 2;
  if (label_width + options_width - 3 <= a.w - 4) {
    screen.Put(a.filter_row, x, kFilterLabel, a.w - 4, Style::kDialog);
    x += label_width;
  }
  // LayOut leaves these columns alone, so without the clear each Paint would add to the old ones.
  // HandleClick finds the clicked option by them.
  at_.filter_columns.clear();
  for (int i = 0; i < count; ++i) {
    std::string option = FilterOption(model_, i);
    at_.filter_columns.push_back(x);
    screen.Put(a.filter_row, x, option, a.x + a.w - 2 - x, Style::kDialog);
    x += static_cast<int>(option.size()) + 3;
  }
  screen.Put(a.button_row, a.ok_column, kOkButton, 6, Style::kButton);
  screen.Put(a.button_row, a.cancel_column, kCancelButton, 10, Style::kButton);
  if (a.hint_row >= 0) screen.Put(a.hint_row, a.x + 2, kKeyHints, a.w - 4, Style::kDialog);
}

std::optional<std::string> FileDialogView::TakeMessage() {
  std::optional<std::string> m = std::move(message_);
  // Moving from an optional leaves it engaged, so the reset is what makes the message appear only
  // once.
  message_.reset();
  return m;
}

// With from_list the selected entry is opened whatever the field holds. Otherwise typed text goes
// first, and the entry counts only when the field is empty. With neither, nothing happens.
FileDialogView::State FileDialogView::Accept(bool from_list) {
  using Outcome = FileDialogModel::Outcome;
  const auto& entries = model_.entries();
  std::string typed = field_.text();
  // Read before Type or Open can change the folder, since SelectFolderLeft compares the old name
  // with the new one.
  const std::string left = model_.FolderDisplayName();
  Outcome outcome;
  if (!from_list && !typed.empty()) {
    outcome = model_.Type(typed);
  } else if (!entries.empty()) {
    // A copy, so that it does not hang on the model's own list while Open works on that model.
    FileDialogModel::Entry entry = entries[static_cast<std::size_t>(selected_)];
    typed = entry.name;
    outcome = model_.Open(entry);
  } else {
    return State::kOpen;
  }
  switch (outcome) {
    case Outcome::kChosen:
      return State::kChosen;
    case Outcome::kMoved:
    case Outcome::kFiltered:
      ShowFolder();
      // Comes after ShowFolder, whose choice of the first entry stands when no folder just left is
      // found.
      SelectFolderLeft(left);
      break;
    case Outcome::kNotFound:
      message_ = typed + "\nFile not found.\nCheck the file name and try again.";
      break;
    case Outcome::kFolderMissing:
      message_ =
          typed + "\nFolder not found: " + model_.missing_folder() + "\nCheck the folder name and try again.";
      break;
    case Outcome::kTooLong:
      message_ = "The path of " + typed + " is longer than 255 characters.";
      break;
  }
  return State::kOpen;
}

FileDialogView::State FileDialogView::HandleClick(const Key& key) {
  const Layout& a = at_;
  int y = key.mouse_y, x = key.mouse_x;
  int n = static_cast<int>(model_.entries().size());
  if (y >= a.list_row && y < a.list_row + a.list_rows && x >= a.list_x && x < a.list_x + a.list_w) {
    int index = list_top_ + (y - a.list_row);
    if (index >= n) return State::kOpen;
    // There is no time limit between the two clicks: an entry already selected with the keys opens
    // at the first click.
    if (index == selected_) return Accept(true);  // a second click opens
    Select(index);
    return State::kOpen;
  }
  if (y == a.filter_row) {
    // Searching from the right finds the last option that starts at or before the click. With
    // starts at 5 and 20, column 12 picks option 0, so the gap after an option belongs to it. A
    // click left of them all changes nothing.
    for (int i = static_cast<int>(a.filter_columns.size()) - 1; i >= 0; --i) {
      if (x >= a.filter_columns[static_cast<std::size_t>(i)]) {
        SelectFilter(i);
        break;
      }
    }
    return State::kOpen;
  }
  if (y == a.button_row && x >= a.ok_column && x < a.ok_column + 6) return Accept(false);
  if (y == a.button_row && x >= a.cancel_column && x < a.cancel_column + 10) return State::kCancelled;
  return State::kOpen;
}

// Keys for the list, the filters and the dialog are taken here; the rest go to the edit field, so
// Left, Right, Home and End move in the text and not in the list.
FileDialogView::State FileDialogView::HandleKey(const Key& key) {
  int n = static_cast<int>(model_.entries().size());
  switch (key.code) {
    case kKeyEscape:
      return State::kCancelled;
    case kKeyUp:
      Select(selected_ - 1);
      return State::kOpen;
    case kKeyDown:
      Select(std::min(selected_ + 1, std::max(0, n - 1)));
      return State::kOpen;
    case kKeyPageUp:
      Select(std::max(0, selected_ - at_.list_rows));
      return State::kOpen;
    case kKeyPageDown:
      Select(std::min(std::max(0, n - 1), selected_ + at_.list_rows));
      return State::kOpen;
    case kKeyTab:
    case kKeyBackTab: {
      int count = static_cast<int>(model_.filters().size());
      // Going back adds count - 1 to avoid a negative remainder: from 0 of 3 filters, (0 + 2) % 3
      // gives 2. There must be at least one filter, as count is the divisor.
      SelectFilter((model_.filter_index() + (key.code == kKeyTab ? 1 : count - 1)) % count);
      return State::kOpen;
    }
    case kKeyEnter:
      return Accept(false);
    case kKeyMouse:
      return key.click ? HandleClick(key) : State::kOpen;
    default:
      field_.Handle(key);
      return State::kOpen;
  }
}

}  // namespace qrfx
