/*
 * Keeps the open windows in one map by handle, the main window among them, and remembers which one
 * receives printed text. The constructor puts the main window in, Create adds others under rising
 * handles, and a closing call puts current_ back to kMainWindow when its window goes. Printing
 * goes through Target, which looks the current handle up afresh.
 */
#include "console/window_set.h"

namespace qrfx {

WindowSet::WindowSet(std::string module_name) : module_name_(std::move(module_name)) {
  Window main(TextBuffer::kDefaultSize);
  main.title = module_name_;
  main.options = kStandardMenus | kFileExitEnabled;
  windows_.emplace(kMainWindow, std::move(main));
}

WindowHandle WindowSet::Create(std::string_view title, std::size_t buffer_size, unsigned options) {
  WindowHandle handle = next_handle_++;
  Window w(buffer_size);
  w.title = title.empty() ? module_name_ : std::string(title);
  w.options = options;
  // Each dimension falls back alone: after SetNextSize(100, 0) a window is 100 x 22. The size is
  // not used up, so later windows get it too.
  w.columns = next_columns_ > 0 ? next_columns_ : kDefaultColumns;
  w.lines = next_lines_ > 0 ? next_lines_ : kDefaultLines;
  w.place = created_++;
  windows_.emplace(handle, std::move(w));
  return handle;
}

void WindowSet::SetNextSize(int columns, int lines) {
  next_columns_ = columns;
  next_lines_ = lines;
}

WindowSet::Window* WindowSet::Find(WindowHandle handle) {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : &it->second;
}

const WindowSet::Window* WindowSet::Find(WindowHandle handle) const {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : &it->second;
}

std::vector<WindowHandle> WindowSet::Others() const {
  std::vector<WindowHandle> out;
  // The map runs in handle order and handles rise with each Create, which gives oldest first.
  for (const auto& [handle, w] : windows_)
    if (handle != kMainWindow) out.push_back(handle);
  return out;
}

WindowHandle WindowSet::SetCurrent(WindowHandle window) {
  WindowHandle previous = current_;
  if (Find(window) != nullptr) current_ = window;
  return previous;
}

WindowSet::Window& WindowSet::Target() {
  if (Window* w = Find(current_)) return *w;
  return main();
}

void WindowSet::Close(WindowHandle handle) {
  if (handle == kMainWindow) return;
  windows_.erase(handle);
  if (current_ == handle) current_ = kMainWindow;
}

void WindowSet::CloseMain() {
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (it->first == kMainWindow || (it->second.options & kOwnedByMain)) {
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
  // Windows without kOwnedByMain stay open, but current_ leaves them too.
  current_ = kMainWindow;
}

void WindowSet::CloseAll() {
  windows_.clear();
  current_ = kMainWindow;
}

void WindowSet::Bind(int id, MenuCallback callback) {
  // Binding an id again replaces its earlier command.
  if (id >= 1 && id <= 35) commands_[id] = std::move(callback);
}

const MenuCallback* WindowSet::Command(int id) const {
  auto it = commands_.find(id);
  return it == commands_.end() ? nullptr : &it->second;
}

}  // namespace qrfx
