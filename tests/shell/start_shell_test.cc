#include "shell/start_shell.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/conversion.h"
#include "test_support.h"

namespace qrfx {
namespace {

using Item = std::tuple<MenuPlace, std::string, int>;

std::vector<Item> Menu(const HeadlessConsole& console) {
  std::vector<Item> items;
  for (const MenuTable::BarEntry& entry : console.menu().bar()) {
    if (entry.id != 0) items.emplace_back(MenuPlace::kBar, entry.label, entry.id);
    for (const MenuTable::Item& item : entry.items) items.emplace_back(entry.popup, item.label, item.id);
  }
  return items;
}

const char kProdigyPar[] = "Service=Prodigy\nDnldData=prodigy.csv\n";
const char kProdigyCsv[] =
    "\"SYMBOL\",\"DATE\",\"LAST\",\"CHANGE\",\"OPEN\",\"HIGH\",\"LOW\",\"VOLUME\",\"NOTE\"\n"
    "\"CCBF\",\"03/09/93\",38.75,1.375,38.75,38.75,37.75,58200,\"*  \"\n";

TEST(StartShell, TitleAboutAndMenus) {
  test::TestConversion t;
  t.console.SetDialogAnswer(std::nullopt);
  StartShell(t.conv, {});
  EXPECT_EQ(t.console.window(1).title, "Tarvelle Conversion Filter");
  EXPECT_EQ(t.console.about_text(), "QRFX.EXE - Tarvelle Conversion Filter");
  using M = MenuPlace;
  EXPECT_EQ(Menu(t.console), (std::vector<Item>{
                                 {M::kFile, "&Parameter File", 10},
                                 {M::kFile, "&Save Buffer...", 33},
                                 {M::kFile, "", 0},
                                 {M::kFile, "E&xit", 34},
                                 {M::kHelp, "&About...", 35},
                                 {M::kHelp, "&Description", 15},
                                 {M::kHelp, "Operatio&n", 16},
                                 {M::kHelp, "&Parameters", 17},
                                 {M::kHelp, "&CompuServe", 18},
                                 {M::kHelp, "P&rodigy", 19},
                                 {M::kHelp, "&Telechart", 23},
                                 {M::kHelp, "&Metastock", 24},
                                 {M::kHelp, "D&elphi", 21},
                                 {M::kHelp, "&GEnie", 20},
                                 {M::kHelp, "A&OL", 22},
                                 {M::kBar, "E&xit", 30},
                             }));
}

TEST(StartShell, NoArgumentAsksAndACancelChangesNothing) {
  test::TestConversion t;
  t.conv.ParameterFileName = "OLD.PAR";
  EXPECT_EQ(StartShell(t.conv, {}), 0);
  EXPECT_EQ(t.console.dialog_count(), 1);
  ASSERT_EQ(t.console.last_dialog_filters().size(), 2u);
  EXPECT_EQ(t.console.last_dialog_filters()[0].label, "Parameter Files");
  EXPECT_EQ(t.console.last_dialog_filters()[0].pattern, "*.par");
  EXPECT_EQ(t.console.last_dialog_filters()[1].label, "All Filess");
  EXPECT_EQ(t.console.last_dialog_filters()[1].pattern, "*.*");
  EXPECT_TRUE(t.conv.ParameterFileName.empty());
  EXPECT_EQ(t.console.text(), "");
  EXPECT_TRUE(t.console.AnyWindowOpen());
}

TEST(StartShell, DialogPathKeepsItsCaseAndEachMenuChoiceRunsAgain) {
  test::TestConversion t;
  test::WriteFile(t.Path("Daily.par"), kProdigyPar);
  test::WriteFile(t.Path("prodigy.csv"), kProdigyCsv);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(t.dir.path().c_str()), 0);
  t.console.SetDialogAnswer(t.Path("Daily.par"));
  StartShell(t.conv, {});
  EXPECT_EQ(t.conv.ParameterFileName.view(), t.Path("Daily.par"));
  std::string first = t.console.text();
  EXPECT_NE(first.find("\"CCBF\",38.7500,\"03/09/93\",\"PRC\",582\n"), std::string::npos) << first;

  t.console.SetDialogAnswer(t.Path("Daily.par"));
  EXPECT_TRUE(t.console.Choose(10));
  EXPECT_EQ(t.console.text(), first + first);
  EXPECT_TRUE(t.console.AnyWindowOpen());
  ASSERT_EQ(::chdir(cwd), 0);
}

std::string RealPath(const std::string& path) {
  char real[4096];
  return ::realpath(path.c_str(), real) == nullptr ? std::string() : std::string(real);
}

// Runs the body in the test's folder and goes back to where the test started.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) {
    EXPECT_NE(::getcwd(start_, sizeof start_), nullptr);
    EXPECT_EQ(::chdir(folder.c_str()), 0);
  }
  ~InFolder() { EXPECT_EQ(::chdir(start_), 0); }
  static std::string Now() {
    char now[4096];
    return ::getcwd(now, sizeof now) == nullptr ? std::string() : std::string(now);
  }

 private:
  char start_[4096] = {};
};

const char kRelativePar[] = "Service=Prodigy\nDnldData=prodigy.csv\nOutputData=out.csv\n";

TEST(StartShell, TheDialogsFolderBecomesCurrentForTheFilesRelativeNames) {
  test::TestConversion t;
  ASSERT_EQ(::mkdir(t.Path("start").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(t.Path("other").c_str(), 0755), 0);
  test::WriteFile(t.Path("other/Run.par"), kRelativePar);
  test::WriteFile(t.Path("other/prodigy.csv"), kProdigyCsv);
  InFolder in(t.Path("start"));
  std::string other = RealPath(t.Path("other"));
  t.console.SetDialogAnswer("../other/Run.par");
  StartShell(t.conv, {});
  EXPECT_EQ(InFolder::Now(), other);
  EXPECT_EQ(t.conv.ParameterFileName.view(), other + "/Run.par") << "the chosen file, named from anywhere";
  EXPECT_EQ(test::ReadFile(t.Path("other/out.csv")), "\"CCBF\",38.7500,\"03/09/93\",\"PRC\",582\r\n");
  EXPECT_EQ(t.console.text().find("Can't Process"), std::string::npos) << t.console.text();
}

TEST(StartShell, AParameterFileOnTheCommandLineKeepsTheStartFolder) {
  test::TestConversion t;
  ASSERT_EQ(::mkdir(t.Path("other").c_str(), 0755), 0);
  test::WriteFile(t.Path("other/run.par"), kRelativePar);
  test::WriteFile(t.Path("other/prodigy.csv"), kProdigyCsv);
  InFolder in(t.dir.path());
  std::string start = InFolder::Now();
  StartShell(t.conv, {"other/run.par"});
  EXPECT_EQ(InFolder::Now(), start);
  EXPECT_NE(t.console.text().find("Can't Process File:PRODIGY.CSV"), std::string::npos)
      << "relative names are looked up where the program started\n"
      << t.console.text();
}

TEST(StartShell, F1OpensTheTopicThatFitsTheWindow) {
  test::TestConversion t;
  StartShell(t.conv, {});
  ASSERT_TRUE(t.console.PressF1(HelpPlace::kMain));
  EXPECT_EQ(t.console.text(2).substr(0, 32), "\nWhat is the Conversion Filter?\n");
  ASSERT_TRUE(t.console.PressF1(HelpPlace::kOther));
  EXPECT_EQ(t.console.text(3).substr(0, 10), "Operation\n");
}

TEST(StartShell, ARunShowsItsReportEvenWhereTheViewWasScrolledBack) {
  test::TestConversion t;
  for (int i = 0; i < 100; ++i) t.conv.PrintText("earlier line\n");
  t.console.SendPageUp(kMainWindow);
  ASSERT_FALSE(t.console.window(kMainWindow).view.following());
  test::WriteFile(t.Path("Daily.par"), kProdigyPar);
  test::WriteFile(t.Path("prodigy.csv"), kProdigyCsv);
  InFolder in(t.dir.path());
  t.console.SetDialogAnswer("Daily.par");
  StartShell(t.conv, {});
  EXPECT_TRUE(t.console.window(kMainWindow).view.following());
}

TEST(StartShell, ParameterFileRefusedWhileARunIsWriting) {
  test::TestConversion t;
  StartShell(t.conv, {});
  int dialogs = t.console.dialog_count();
  t.conv.run_in_progress = true;
  t.console.SetDialogAnswer("ANY.PAR");
  EXPECT_EQ(ChooseParameterFile(t.conv, 1, 10), 0);
  EXPECT_EQ(t.console.dialog_count(), dialogs);
  ASSERT_EQ(t.console.messages().size(), 1u);
  EXPECT_NE(t.console.messages()[0].second.find("still running"), std::string::npos);
}

TEST(StartShell, NoRunsAfterAMetaStockError) {
  test::TestConversion t;
  StartShell(t.conv, {});
  int dialogs = t.console.dialog_count();
  t.conv.fatal_exit_code = 8;
  t.console.SetDialogAnswer("ANY.PAR");
  EXPECT_EQ(ChooseParameterFile(t.conv, 1, 10), 0);
  EXPECT_EQ(t.console.dialog_count(), dialogs);
  ASSERT_EQ(t.console.messages().size(), 1u);
  EXPECT_NE(t.console.messages()[0].second.find("Close the window"), std::string::npos);
  EXPECT_EQ(ExitStatus(t.conv), 8);
}

TEST(StartShell, HelpItemsOpenTopicsAndExitClosesThemAll) {
  test::TestConversion t;
  StartShell(t.conv, {});
  ASSERT_TRUE(t.console.Choose(17));
  ASSERT_TRUE(t.console.Choose(17));
  EXPECT_EQ(t.console.window(2).title, "Conversion Filter Help");
  EXPECT_NE(t.console.text(3).find("QRCOMP.LST"), std::string::npos);
  ASSERT_TRUE(t.console.Choose(30));
  EXPECT_FALSE(t.console.AnyWindowOpen());
}

}  // namespace
}  // namespace qrfx
