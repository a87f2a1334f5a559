/*
 * Tests the menu bar as a state machine: keys and clicks go in, and an action comes out saying
 * that the input was handled, was passed on, or chose a command. Most key tests are tables of
 * steps run through one bar, each checking the action and the state after it. The click and scroll
 * tests call the bar directly. All of them use the same menus, so positions and ids below refer to
 * that one layout.
 */
#include "console/menu_bar.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qrfx {
namespace {

// The menus as the program sets them up.
MenuTable ProgramMenus() {
  // The bar becomes File 0, Help 1, Exit 2. File holds Parameter File 0, Save Buffer 1, a
  // separator 2 and Exit 3; Help holds About 0 and the ten topics 1 to 10.
  MenuTable t = MenuTable::Standard();
  t.Insert(MenuPlace::kFile, 0, "&Parameter File", 10);
  const std::pair<const char*, int> help[] = {
      {"&Description", 15}, {"Operatio&n", 16}, {"&Parameters", 17}, {"&CompuServe", 18}, {"P&rodigy", 19},
      {"&Telechart", 23},   {"&Metastock", 24}, {"D&elphi", 21},     {"&GEnie", 20},      {"A&OL", 22}};
  // Position follows this list, not the id: A&OL is item 10 with id 22.
  for (const auto& [label, id] : help) t.Append(MenuPlace::kHelp, label, id);
  t.Append(MenuPlace::kBar, "E&xit", 30);
  return t;
}

MenuKey K(MenuKey::Code code) { return {code, 0, false}; }
MenuKey Letter(char c, bool alt = false) { return {MenuKey::kLetter, c, alt}; }

constexpr MenuAction kHandled{MenuAction::kHandled, 0};
constexpr MenuAction kPassed{MenuAction::kPassed, 0};
MenuAction Command(int id) { return {MenuAction::kCommand, id}; }

// One key, the action it must return and the bar's state afterwards.
struct Step {
  MenuKey key;
  MenuAction action;
  bool active;
  bool open;
  // Compared only while a pop-up is open; in other steps entry and item are not checked.
  int entry;
  int item;
};

// The bar is kept across the steps, so each key acts on the state the previous one left. The step
// number, counted from 1, names the failing row.
void RunSteps(const char* name, const std::vector<Step>& steps) {
  MenuTable table = ProgramMenus();
  MenuBar bar(table);
  int n = 0;
  for (const Step& s : steps) {
    ++n;
    EXPECT_EQ(bar.HandleKey(s.key), s.action) << name << " step " << n;
    EXPECT_EQ(bar.active(), s.active) << name << " step " << n;
    EXPECT_EQ(bar.open(), s.open) << name << " step " << n;
    if (s.open) {
      EXPECT_EQ(bar.entry(), s.entry) << name << " step " << n;
      EXPECT_EQ(bar.item(), s.item) << name << " step " << n;
    }
  }
}

TEST(MenuBar, KeysInActionsOut) {
  RunSteps("F10, open File, down over the separator, choose Exit",
           {
               {K(MenuKey::kMenu), kHandled, true, false, 0, -1},
               {K(MenuKey::kEnter), kHandled, true, true, 0, 0},
               {K(MenuKey::kDown), kHandled, true, true, 0, 1},
               {K(MenuKey::kDown), kHandled, true, true, 0, 3},  // past the separator
               {K(MenuKey::kEnter), Command(kFileExitId), false, false, 0, -1},
           });
  // The letter m selects &Metastock, id 24.
  RunSteps("Alt+H and a letter", {
                                     {Letter('h', true), kHandled, true, true, 1, 0},
                                     {Letter('m'), Command(24), false, false, 0, -1},
                                 });
  // This entry has no pop-up, so its letter yields the command at once and the bar stays idle.
  RunSteps("Alt+X is the bar's own Exit", {{Letter('x', true), Command(30), false, false, 0, -1}});
  RunSteps("keys of the window pass while the bar is idle",
           {
               {Letter('f'), kPassed, false, false, 0, -1},
               {K(MenuKey::kLeft), kPassed, false, false, 0, -1},
               {K(MenuKey::kEscape), kPassed, false, false, 0, -1},
           });
  RunSteps("Esc closes the pop-up, then leaves the bar",
           {
               {Letter('f', true), kHandled, true, true, 0, 0},
               {K(MenuKey::kEscape), kHandled, true, false, 0, -1},
               {K(MenuKey::kEscape), kHandled, false, false, 0, -1},
           });
  // Entries are not compared while closed, so the last step proves the wrap: Down opens entry 0,
  // which is File.
  RunSteps("an open pop-up moves along the bar; the bar's Exit is not chosen by passing it",
           {
               {Letter('f', true), kHandled, true, true, 0, 0},
               {K(MenuKey::kRight), kHandled, true, true, 1, 0},
               {K(MenuKey::kRight), kHandled, true, false, 2, -1},
               {K(MenuKey::kRight), kHandled, true, false, 0, -1},  // round to File, closed
               {K(MenuKey::kDown), kHandled, true, true, 0, 0},
           });
  RunSteps("Up wraps to the last item; Home and End",
           {
               {Letter('h', true), kHandled, true, true, 1, 0},
               {K(MenuKey::kUp), kHandled, true, true, 1, 10},
               {K(MenuKey::kHome), kHandled, true, true, 1, 0},
               {K(MenuKey::kEnd), kHandled, true, true, 1, 10},
               {K(MenuKey::kEnter), Command(22), false, false, 0, -1},
           });
  // No File item answers to h, and the key is swallowed instead of reaching the window or the bar.
  // With Alt it switches to Help.
  RunSteps("inside a pop-up a plain letter names only its items",
           {
               {Letter('f', true), kHandled, true, true, 0, 0},
               {Letter('h'), kHandled, true, true, 0, 0},
               {Letter('h', true), kHandled, true, true, 1, 0},
           });
}

TEST(MenuBar, ClicksOnTheBarAndThePopUp) {
  MenuTable table = ProgramMenus();
  MenuBar bar(table);
  EXPECT_EQ(bar.ClickItem(0), kPassed) << "no pop-up is open";
  EXPECT_EQ(bar.ClickEntry(0), kHandled);
  EXPECT_TRUE(bar.open());
  // A click here gives no command and leaves the pop-up open.
  EXPECT_EQ(bar.ClickItem(2), kHandled) << "the separator";
  EXPECT_TRUE(bar.open());
  EXPECT_EQ(bar.ClickEntry(0), kHandled) << "a second click closes";
  EXPECT_FALSE(bar.active());
  // Works from the idle bar, as Alt+X does.
  EXPECT_EQ(bar.ClickEntry(2), Command(30));
  EXPECT_EQ(bar.ClickEntry(1), kHandled);
  EXPECT_EQ(bar.ClickItem(0), Command(kAboutId));
  EXPECT_FALSE(bar.active());
}

// Eleven items in five rows: End puts the cursor on item 10, so the first shown is 10 - 5 + 1 = 6.
TEST(MenuBar, LongPopUpScrollsToKeepTheItemInView) {
  MenuTable table = ProgramMenus();
  MenuBar bar(table);
  bar.HandleKey(Letter('h', true));  // About and ten topics
  EXPECT_EQ(bar.FirstShownItem(5), 0);
  bar.HandleKey(K(MenuKey::kEnd));
  EXPECT_EQ(bar.FirstShownItem(5), 6);
  // Four steps up reach item 6, the top row of the view. The view depends on where it was before,
  // since a first item of 2 would show item 6 too.
  for (int i = 0; i < 4; ++i) bar.HandleKey(K(MenuKey::kUp));
  EXPECT_EQ(bar.item(), 6);
  EXPECT_EQ(bar.FirstShownItem(5), 6) << "still in view: no move";
  // Item 5 lies above the view, which now moves by just one row.
  bar.HandleKey(K(MenuKey::kUp));
  EXPECT_EQ(bar.FirstShownItem(5), 5);
  EXPECT_EQ(bar.FirstShownItem(20), 0) << "room for all";
}

}  // namespace
}  // namespace qrfx
