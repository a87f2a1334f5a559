/*
 * Tests how menu labels are parsed and how the table of menus is built and searched. Each table
 * test starts from the standard menus, adds items the way the program does, and then checks order,
 * ids or the positions found by letter.
 */
#include "console/menu_table.h"

#include <gtest/gtest.h>

namespace qrfx {
namespace {

TEST(MenuLabel, AmpersandMarksTheSelectingLetter) {
  struct Case {
    const char* label;
    const char* text;
    // Counted in the displayed text, after "&&" has shrunk to one character: in "Fish & Chips" the
    // C is at 7. Without a selecting letter it is -1 and the key 0.
    int hot;
    char key;
  } cases[] = {
      {"&File", "File", 0, 'f'},
      {"E&xit", "Exit", 1, 'x'},
      {"Operatio&n", "Operation", 8, 'n'},
      {"&Save Buffer...", "Save Buffer...", 0, 's'},
      {"A&OL", "AOL", 1, 'o'},
      {"Fish && &Chips", "Fish & Chips", 7, 'c'},
      {"Plain", "Plain", -1, 0},
      {"Trailing&", "Trailing&", -1, 0},
  };
  for (const Case& c : cases) {
    MenuLabel label = ParseMenuLabel(c.label);
    EXPECT_EQ(label.text, c.text) << c.label;
    EXPECT_EQ(label.hot, c.hot) << c.label;
    EXPECT_EQ(label.HotKey(), c.key) << c.label;
  }
}

TEST(MenuTable, StandardMenusAndTheShellsItems) {
  MenuTable t = MenuTable::Standard();
  t.Insert(MenuPlace::kFile, 0, "&Parameter File", 10);
  t.Append(MenuPlace::kHelp, "&Description", 15);
  t.Append(MenuPlace::kBar, "E&xit", 30);

  ASSERT_EQ(t.bar().size(), 3u);
  EXPECT_EQ(t.bar()[0].label, "&File");
  EXPECT_EQ(t.bar()[1].label, "&Help");
  EXPECT_EQ(t.bar()[2].label, "E&xit");
  EXPECT_EQ(t.bar()[2].id, 30);

  // Inserting at 0 moved the standard items down by one. The reference is taken once the table is
  // complete, as later additions could invalidate it.
  const auto& file = t.bar()[0].items;
  ASSERT_EQ(file.size(), 4u);
  EXPECT_EQ(file[0].label, "&Parameter File");
  EXPECT_EQ(file[0].id, 10);
  EXPECT_EQ(file[1].id, kSaveBufferId);
  EXPECT_TRUE(file[2].IsSeparator());
  EXPECT_EQ(file[3].label, "E&xit");
  EXPECT_EQ(file[3].id, kFileExitId);

  const auto& help = t.bar()[1].items;
  ASSERT_EQ(help.size(), 2u);
  EXPECT_EQ(help[0].id, kAboutId);
  EXPECT_EQ(help[1].id, 15);
}

TEST(MenuTable, LettersFindBarEntriesAndItems) {
  MenuTable t = MenuTable::Standard();
  t.Insert(MenuPlace::kFile, 0, "&Parameter File", 10);
  t.Append(MenuPlace::kBar, "E&xit", 30);
  EXPECT_EQ(t.FindBarKey('f'), 0);
  EXPECT_EQ(t.FindBarKey('h'), 1);
  // The letter x occurs twice, on the bar and in File, and each search sees only its own level.
  EXPECT_EQ(t.FindBarKey('x'), 2);
  EXPECT_EQ(t.FindBarKey('q'), -1);
  EXPECT_EQ(t.FindItemKey(0, 'p'), 0);
  EXPECT_EQ(t.FindItemKey(0, 's'), 1);
  EXPECT_EQ(t.FindItemKey(0, 'x'), 3);  // past the separator
  EXPECT_EQ(t.FindItemKey(1, 'a'), 0);
  EXPECT_EQ(t.FindItemKey(1, 'p'), -1);
  // There is no bar entry 7; the search reports -1 as for an unknown letter.
  EXPECT_EQ(t.FindItemKey(7, 'a'), -1);
}

TEST(MenuTable, InsertPastTheEndAppends) {
  MenuTable t = MenuTable::Standard();
  // Help holds only About, so position 9 becomes 1.
  t.Insert(MenuPlace::kHelp, 9, "&Last", 20);
  ASSERT_EQ(t.bar()[1].items.size(), 2u);
  EXPECT_EQ(t.bar()[1].items[1].id, 20);
}

}  // namespace
}  // namespace qrfx
