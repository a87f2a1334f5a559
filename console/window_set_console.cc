/*
 * Passes window and menu requests on to windows_, which holds the state, and adds the
 * WindowsChanged call after title and view requests and the running of the callback bound to a
 * menu id.
 */
#include "console/window_set_console.h"

#include <utility>

namespace qrfx {

WindowHandle WindowSetConsole::CreateConsoleWindow(std::string_view title, std::size_t buffer_size,
                                                   unsigned options) {
  return windows_.Create(title, buffer_size, options);
}

void WindowSetConsole::SetWindowTitle(WindowHandle window, std::string_view title) {
  if (WindowSet::Window* w = windows_.Find(window)) w->title = title;
  // Called even when the handle has no open window, so an override may find nothing changed.
  WindowsChanged();
}

void WindowSetConsole::AppendMenuItem(WindowHandle window, MenuPlace place, std::string_view label, int id) {
  if (window == kMainWindow) windows_.menu().Append(place, label, id);
}

void WindowSetConsole::InsertMenuItem(WindowHandle window, MenuPlace place, int position,
                                      std::string_view label, int id) {
  if (window == kMainWindow) windows_.menu().Insert(place, position, label, id);
}

void WindowSetConsole::SetMenuCommand(WindowHandle, int id, MenuCallback callback) {
  windows_.Bind(id, std::move(callback));
}

void WindowSetConsole::FollowText(WindowHandle window) {
  if (WindowSet::Window* w = windows_.Find(window)) w->view.Follow();
  WindowsChanged();
}

bool WindowSetConsole::CallCommand(int id) {
  const MenuCallback* command = windows_.Command(id);
  if (command == nullptr) return false;
  // Rebinding its own id would assign over the stored callback while it runs; the copy is
  // unaffected.
  MenuCallback call = *command;  // the command may bind others
  call(kMainWindow, id);
  return true;
}

int WindowSetConsole::ContextHelpId(HelpPlace place) const {
  auto it = context_help_.find(place);
  // An id set to 0 reads the same as none set.
  return it == context_help_.end() ? 0 : it->second;
}

}  // namespace qrfx
