/*
 * Checks which window has the keys and how the help windows are stacked as they are opened,
 * focused, cycled through and closed. The tests start from one fixture, which makes windows in a
 * WindowSet and reports them to a WindowFocus built on the same set. Focusing changes the stacking
 * but not the cycling order, so the two are checked apart.
 */
#include "console/terminal_focus.h"

#include <gtest/gtest.h>

#include <vector>

namespace qrfx {
namespace {

// A main window and three help windows, opened in order.
struct ThreeHelpWindows {
  // The order of the members matters: Open() runs while a, b and c are initialised and uses both
  // windows and focus, so these two must be built first.
  WindowSet windows{"qrfx"};
  WindowFocus focus{windows};
  WindowHandle a = Open(), b = Open(), c = Open();

  WindowHandle Open() {
    WindowHandle handle = windows.Create("help", 0, 0);
    focus.Opened(handle);
    return handle;
  }
  void Close(WindowHandle handle) {
    windows.Close(handle);
    focus.Closed(handle);
  }
};

TEST(WindowFocus, TheNewestWindowHasTheKeysAndLiesOnTop) {
  ThreeHelpWindows w;
  EXPECT_EQ(w.focus.Focused(), w.c);
  EXPECT_EQ(w.focus.stacking(), (std::vector<WindowHandle>{w.a, w.b, w.c}));
}

TEST(WindowFocus, FocusingAWindowBringsItToTheTop) {
  ThreeHelpWindows w;
  EXPECT_TRUE(w.focus.Focus(w.a));
  EXPECT_EQ(w.focus.Focused(), w.a);
  EXPECT_EQ(w.focus.stacking(), (std::vector<WindowHandle>{w.b, w.c, w.a}));
  // The main window takes the keys but stays below the help windows.
  EXPECT_TRUE(w.focus.Focus(kMainWindow));
  EXPECT_EQ(w.focus.Focused(), kMainWindow);
  EXPECT_EQ(w.focus.stacking(), (std::vector<WindowHandle>{w.b, w.c, w.a}));
  EXPECT_FALSE(w.focus.Focus(w.c + 1));
  EXPECT_EQ(w.focus.Focused(), kMainWindow);
}

TEST(WindowFocus, CyclingGoesFromTheMainWindowThroughTheHelpWindowsInTheOrderMade) {
  ThreeHelpWindows w;
  ASSERT_TRUE(w.focus.Focus(w.b));
  std::vector<WindowHandle> forward;
  // Four steps go once round the three help windows and the main one, so the walk that starts at b
  // ends at b.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(w.focus.Cycle(1));
    forward.push_back(w.focus.Focused());
  }
  EXPECT_EQ(forward, (std::vector<WindowHandle>{w.c, kMainWindow, w.a, w.b}));
  ASSERT_TRUE(w.focus.Cycle(-1));
  EXPECT_EQ(w.focus.Focused(), w.a);
  ASSERT_TRUE(w.focus.Cycle(-1));
  EXPECT_EQ(w.focus.Focused(), kMainWindow);
}

TEST(WindowFocus, ClosingTheFocusedWindowGivesTheKeysToTheTopOne) {
  ThreeHelpWindows w;
  ASSERT_TRUE(w.focus.Focus(w.a));
  // The stacking is b, c, a here, so without a the top one is c.
  w.Close(w.a);
  EXPECT_EQ(w.focus.Focused(), w.c);
  // Closing one without the keys leaves them where they are.
  w.Close(w.b);
  EXPECT_EQ(w.focus.Focused(), w.c);
  w.Close(w.c);
  EXPECT_EQ(w.focus.Focused(), kMainWindow);
  EXPECT_TRUE(w.focus.stacking().empty());
  EXPECT_FALSE(w.focus.Cycle(1));
}

TEST(WindowFocus, TheMainWindowHasTheKeysWhenTheFocusedOneIsGoneUntold) {
  ThreeHelpWindows w;
  // focus.Closed() is not called, so Focused() must notice by itself; the keys go to the main
  // window although a and b are still open.
  w.windows.Close(w.c);  // as when a signal closes every window
  EXPECT_EQ(w.focus.Focused(), kMainWindow);
  w.focus.Clear();
  EXPECT_TRUE(w.focus.stacking().empty());
  EXPECT_EQ(w.focus.Focused(), kMainWindow);
}

}  // namespace
}  // namespace qrfx
