/*
 * Checks the set of console windows: what a new window starts with, which one receives printed
 * text, what closing takes with it and which command ids can be bound. The set keeps one current
 * window that Print() writes to, and it falls back to the main window when the current one closes.
 * The last two tests drive a RecordingConsole, to see how printing and scrolling behave at the
 * level of a whole console.
 */
#include "console/window_set.h"

#include <gtest/gtest.h>

#include "console/stream_console.h"

namespace qrfx {
namespace {

TEST(WindowSet, NewWindowsTakeTheModuleNameAndTheHelpWindowSize) {
  WindowSet set("qrfx");
  EXPECT_EQ(set.main().title, "qrfx");
  EXPECT_EQ(set.main().options, static_cast<unsigned>(kStandardMenus | kFileExitEnabled));
  // An empty title and a size of 0 ask for the defaults: the set's name and
  // TextBuffer::kDefaultSize.
  WindowHandle plain = set.Create("", 0, 0);
  EXPECT_EQ(set.Find(plain)->title, "qrfx");
  EXPECT_EQ(set.Find(plain)->columns, 70);
  EXPECT_EQ(set.Find(plain)->lines, 22);
  EXPECT_EQ(set.Find(plain)->text.capacity(), TextBuffer::kDefaultSize);
  set.SetNextSize(40, 10);
  WindowHandle sized = set.Create("Sized", 100, kOwnedByMain);
  EXPECT_EQ(set.Find(sized)->columns, 40);
  EXPECT_EQ(set.Find(sized)->lines, 10);
  EXPECT_EQ(set.Find(sized)->text.capacity(), 100u);
  EXPECT_EQ(set.Others(), (std::vector<WindowHandle>{plain, sized}));
}

TEST(WindowSet, TextGoesToTheCurrentWindowWhileItIsOpen) {
  WindowSet set("qrfx");
  WindowHandle help = set.Create("Help", 0, kOwnedByMain);
  // SetCurrent() returns the window that was current before the call, or the unchanged current one
  // when it refuses the handle.
  EXPECT_EQ(set.SetCurrent(help), kMainWindow);
  set.Print("into help\n");
  EXPECT_EQ(set.SetCurrent(99), help) << "no such window: the current one stays";
  EXPECT_EQ(set.current(), help);
  set.Close(help);
  EXPECT_EQ(set.current(), kMainWindow);
  EXPECT_EQ(set.SetCurrent(help), kMainWindow);
  EXPECT_EQ(set.current(), kMainWindow) << "a closed window cannot become current";
  set.Print("into main\n");
  // The main window's text lacks "into help\n", which shows that the earlier print went to the
  // help window.
  EXPECT_EQ(set.main().text.text(), "into main\n");
}

TEST(WindowSet, ClosingTheMainWindowClosesWhatItOwns) {
  WindowSet set("qrfx");
  WindowHandle owned = set.Create("Owned", 0, kOwnedByMain);
  WindowHandle free = set.Create("Free", 0, 0);
  set.Close(kMainWindow);
  EXPECT_TRUE(set.main_open()) << "the main window closes only with CloseMain";
  set.CloseMain();
  EXPECT_FALSE(set.main_open());
  EXPECT_EQ(set.Find(owned), nullptr);
  EXPECT_NE(set.Find(free), nullptr);
  // The window that is not owned outlives the main one and keeps the set open.
  EXPECT_TRUE(set.AnyOpen());
  set.CloseAll();
  EXPECT_FALSE(set.AnyOpen());
}

TEST(WindowSet, CommandsOnlyForTheIdsThePlatformBinds) {
  WindowSet set("qrfx");
  int called = 0;
  // 1 and 35 are the ends of the range that can be bound; 0 and 36 lie just outside, and binding
  // them leaves no command behind.
  for (int id : {0, 1, 35, 36}) set.Bind(id, [&called](WindowHandle, int) { ++called; });
  EXPECT_EQ(set.Command(0), nullptr);
  EXPECT_NE(set.Command(1), nullptr);
  EXPECT_NE(set.Command(35), nullptr);
  EXPECT_EQ(set.Command(36), nullptr);
  set.SetAbout(std::string(600, 'a'));
  EXPECT_EQ(set.about().size(), 512u);
}

TEST(RecordingConsole, EndsTheProgramWhenTextArrivesAfterTheMainWindowClosed) {
  RecordingConsole console;
  console.PrintText("before\n");
  console.CloseMainWindow();
  // The text must be refused as well as the exception thrown: what was recorded before stays as it
  // was.
  EXPECT_THROW(console.PrintText("after\n"), MainWindowClosed);
  EXPECT_EQ(console.text(), "before\n");
}

TEST(RecordingConsole, FollowTextEndsAScrolledView) {
  RecordingConsole console;
  // The text has to be longer than the window, because page up in a text that fits would leave the
  // view following.
  for (int i = 0; i < 100; ++i) console.PrintText("line\n");
  console.SetNextWindowSize(70, 22);
  console.SendPageUp(kMainWindow);
  EXPECT_FALSE(console.window(kMainWindow).view.following());
  console.FollowText(kMainWindow);
  EXPECT_TRUE(console.window(kMainWindow).view.following());
}

}  // namespace
}  // namespace qrfx
