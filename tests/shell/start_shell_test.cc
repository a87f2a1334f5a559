/*
 * Drives the shell's start and its menus through a console that records windows, texts and
 * messages, so that runs can be followed without a screen. StartShell takes the parameter file
 * from its arguments or, without one, from a dialog whose answer has to be set before the call.
 * The tests then read the outcome from the console, the conversion object or files in a temporary
 * folder. A run may change the current folder, which belongs to the whole process, so tests that
 * depend on it put it back before they end.
 */
#include "shell/start_shell.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/conversion.h"
#include "test_support.h"

namespace qrfx {
namespace {

using Item = std::tuple<MenuPlace, std::string, int>;

// Flattens the bar and its popups, in their order, into rows that a single comparison can check.
// An entry with a nonzero id is a command on the bar itself, such as Exit with id 30; one with id
// 0 adds no row of its own, only those of its popup. Separators are kept as rows with id 0, so a
// lost or moved one shows as a difference.
std::vector<Item> Menu(const HeadlessConsole& console) {
  std::vector<Item> items;
  for (const MenuTable::BarEntry& entry : console.menu().bar()) {
    if (entry.id != 0) items.emplace_back(MenuPlace::kBar, entry.label, entry.id);
    for (const MenuTable::Item& item : entry.items) items.emplace_back(entry.popup, item.label, item.id);
  }
  return items;
}

const char kProdigyPar[] = "Service=Prodigy\nDnldData=prodigy.csv\n";
// The volume 58200 is expected as 582 in the output, divided by 100, and the price 38.75 with four
// decimals.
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
                                 {M::kFile, "&Browse Database...", 11},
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
                                 {M::kHelp, "C&SV", 25},
                                 {M::kBar, "E&xit", 30},
                             }));
}

TEST(StartShell, NoArgumentAsksAndACancelChangesNothing) {
  test::TestConversion t;
  // A name left from before gives the later check its meaning: the name can only be found empty
  // there if StartShell cleared it.
  t.conv.ParameterFileName = "OLD.PAR";
  StartShell(t.conv, {});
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
  // The run may move the process to another folder, so the starting one is kept here and restored
  // in the last line, before the temporary folder goes out of scope.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(t.dir.path().c_str()), 0);
  t.console.SetDialogAnswer(t.Path("Daily.par"));
  StartShell(t.conv, {});
  EXPECT_EQ(t.conv.ParameterFileName.view(), t.Path("Daily.par"));
  std::string first = t.console.text();
  EXPECT_NE(first.find("\"CCBF\",38.7500,\"03/09/93\",\"PRC\",582\n"), std::string::npos) << first;

  // Id 10 is the Parameter File item. The console's text only grows, so a second run of the same
  // file must leave the first report there twice.
  t.console.SetDialogAnswer(t.Path("Daily.par"));
  EXPECT_TRUE(t.console.Choose(10));
  EXPECT_EQ(t.console.text(), first + first);
  EXPECT_TRUE(t.console.AnyWindowOpen());
  ASSERT_EQ(::chdir(cwd), 0);
}

// Resolves symbolic links, as getcwd does; without this a temporary folder reached through a link
// would compare unequal to the current folder. Gives an empty string when the path can't be
// resolved.
std::string RealPath(const std::string& path) {
  char real[4096];
  return ::realpath(path.c_str(), real) == nullptr ? std::string() : std::string(real);
}

// Runs the body in the test's folder and goes back to where the test started.
class InFolder {
 public:
  // The checks are EXPECT and not ASSERT because a fatal gtest assertion returns from its
  // function, which a constructor doesn't allow.
  explicit InFolder(const std::string& folder) {
    EXPECT_NE(::getcwd(start_, sizeof start_), nullptr);
    EXPECT_EQ(::chdir(folder.c_str()), 0);
  }
  // An InFolder declared after the test's conversion is destroyed before it, so the process has
  // left the temporary folder by the time that object goes. This also holds when an ASSERT ends
  // the test early.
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
  // The start folder holds no files. The relative prodigy.csv can thus be found, and out.csv
  // written beside it, only if the run has moved to the folder of the chosen file.
  InFolder in(t.Path("start"));
  std::string other = RealPath(t.Path("other"));
  t.console.SetDialogAnswer("../other/Run.par");
  StartShell(t.conv, {});
  EXPECT_EQ(InFolder::Now(), other);
  EXPECT_EQ(t.conv.ParameterFileName.view(), other + "/Run.par") << "the chosen file, named from anywhere";
  EXPECT_EQ(test::ReadFile(t.Path("other/out.csv")), "\"CCBF\",38.7500,\"03/09/93\",\"PRC\",582\r\n");
  EXPECT_EQ(t.console.text().find("Can't Process"), std::string::npos) << t.console.text();
}

// The counterpart of the dialog test: the same settings, with the data again beside the parameter
// file, but the file is named as an argument. The current folder stays, so prodigy.csv is looked
// for one level too high and the run reports that it can't process it.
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
  // Window 1 is the main one, and help windows take the next numbers as they open: the first topic
  // is in 2, the second in 3. The lengths 32 and 10 are those of the expected headings with their
  // line breaks.
  EXPECT_EQ(t.console.text(2).substr(0, 32), "\nWhat is the Conversion Filter?\n");
  ASSERT_TRUE(t.console.PressF1(HelpPlace::kOther));
  EXPECT_EQ(t.console.text(3).substr(0, 10), "Operation\n");
}

TEST(StartShell, ARunShowsItsReportEvenWhereTheViewWasScrolledBack) {
  test::TestConversion t;
  // Enough lines are needed for a page up to leave the end of the text; the ASSERT below makes
  // sure that it did, as otherwise the last check would hold without the run doing anything.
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
  // StartShell has already opened one dialog, so the count is compared with its value at this
  // point and not with zero.
  int dialogs = t.console.dialog_count();
  t.conv.run_in_progress = true;
  t.console.SetDialogAnswer("ANY.PAR");
  // The refusal is a message to the user and not an error: the status is still ok, and no dialog
  // opens.
  EXPECT_TRUE(ChooseParameterFile(t.conv, 1, 10).ok());
  EXPECT_EQ(t.console.dialog_count(), dialogs);
  ASSERT_EQ(t.console.messages().size(), 1u);
  EXPECT_NE(t.console.messages()[0].second.find("still running"), std::string::npos);
}

TEST(StartShell, NoRunsAfterAMetaStockError) {
  test::TestConversion t;
  // The status is shared between the wrapped command and the test, which can therefore see when a
  // fatal error has been stored. Run 1 returns a plain error and run 2 a fatal one; the third call
  // must show a message without reaching the lambda, so runs stays at 2.
  const RunsEnded ended = std::make_shared<Status>();
  int runs = 0;
  MenuCallback command = RunCommand(t.conv, ended, [&runs](WindowHandle, int) {
    ++runs;
    return runs == 2 ? Status::Fatal(8, "can't open MASTER file") : Status::Error(kFileError);
  });
  command(kMainWindow, kParameterFileId);  // an error that ends only its run
  command(kMainWindow, kParameterFileId);  // one that ends the program's runs
  EXPECT_TRUE(ended->fatal());
  EXPECT_TRUE(t.console.messages().empty());
  command(kMainWindow, kParameterFileId);
  EXPECT_EQ(runs, 2);
  ASSERT_EQ(t.console.messages().size(), 1u);
  EXPECT_NE(t.console.messages()[0].second.find("Close the window"), std::string::npos);
}

TEST(StartShell, HelpItemsOpenTopicsAndExitClosesThemAll) {
  for (int exit_id : {kExitId, kFileExitId}) {
    SCOPED_TRACE(exit_id);
    test::TestConversion t;
    StartShell(t.conv, {});
    ASSERT_TRUE(t.console.Choose(17));
    // Choosing a topic again opens another window instead of reusing the first, so the text is
    // read from window 3. Exit then has three windows to close.
    ASSERT_TRUE(t.console.Choose(17));
    EXPECT_EQ(t.console.window(2).title, "Conversion Filter Help");
    EXPECT_NE(t.console.text(3).find("QRCOMP.LST"), std::string::npos);
    ASSERT_TRUE(t.console.Choose(exit_id));
    EXPECT_FALSE(t.console.AnyWindowOpen());
    EXPECT_TRUE(t.console.messages().empty()) << "without a run nothing is asked";
  }
}

// Chooses a menu item with an answer ready for its question once the run
// writes a text, as the window serves a key between two lines of a run.
class ChoosesDuringRun : public RecordingConsole {
 public:
  ChoosesDuringRun(int id, bool answer, std::string trigger)
      : id_(id), answer_(answer), trigger_(std::move(trigger)) {}
  void PrintText(std::string_view text) override {
    RecordingConsole::PrintText(text);
    if (chosen_ || text.find(trigger_) == std::string_view::npos) return;
    // Set before Choose, so that text printed while the choice is being served can't trigger it a
    // second time.
    chosen_ = true;
    SetQuestionAnswer(answer_);
    Choose(id_);
  }

 private:
  int id_;
  bool answer_;
  std::string trigger_;
  bool chosen_ = false;
};

TEST(StartShell, ExitDuringARunAsksAndAConfirmedExitEndsItAsInterrupted) {
  // Three prices put the trigger in the middle: at CPL one price has been handled and DELL is
  // still to come, so an exit that ends the run at once can be told from one that lets it finish.
  // CPL's price 32 3/8 also checks a fraction, expected as 32.3750.
  const std::string kThreePrices = std::string(kProdigyCsv) +
                                   "\"CPL\",\"03/09/93\",32 3/8,-0.25,32.625,32.625,32.25,211400,\"   \"\n"
                                   "\"DELL\",\"03/09/93\",20,0,20,20,20,1000,\"   \"\n";
  struct Case {
    int id;
    bool confirmed;
  };
  for (Case c :
       {Case{kExitId, true}, Case{kFileExitId, true}, Case{kExitId, false}, Case{kFileExitId, false}}) {
    SCOPED_TRACE(std::to_string(c.id) + (c.confirmed ? " confirmed" : " declined"));
    test::TempDir dir;
    test::WriteFile(dir / "run.par", "Service=Prodigy\nDnldData=prodigy.csv\nOutputData=out.csv\n");
    test::WriteFile(dir / "prodigy.csv", kThreePrices);
    // Old content shows what becomes of the output file: a confirmed exit must leave it as it was,
    // a declined one must see it replaced.
    test::WriteFile(dir / "out.csv", "previous\r\n");
    InFolder in(dir.path());
    ChoosesDuringRun console(c.id, c.confirmed, "Processing: CPL");
    FixedClock clock({1996, 3, 15});
    Conversion conv(console, clock);
    // A fixed thread count keeps the run from varying with the machine.
    conv.jobs = 1;
    bool ended = false;
    // A confirmed exit leaves StartShell as an exception. It is caught here so that the files and
    // the exit status can be checked afterwards; a declined exit returns normally.
    try {
      StartShell(conv, {"run.par", "status.txt"});
    } catch (const MainWindowClosed&) {
      ended = true;
    }
    ASSERT_EQ(console.messages().size(), 1u);
    EXPECT_EQ(console.messages()[0].first, "Exit");
    EXPECT_NE(console.messages()[0].second.find("still running"), std::string::npos);
    EXPECT_EQ(ended, c.confirmed);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      left.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no set order, so the names are sorted before they
    // are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"out.csv", "prodigy.csv", "run.par", "status.txt"}))
        << "no temporary file is left";
    if (c.confirmed) {
      EXPECT_EQ(test::ReadFile(dir / "out.csv"), "previous\r\n");
      EXPECT_EQ(test::ReadFile(dir / "status.txt"), "2 Conversion interrupted.\r\n");
      EXPECT_EQ(console.text().find("Processing: DELL"), std::string::npos) << "the run ended at once";
      EXPECT_EQ(ExitStatus(conv), kInterruptedExitStatus);
    } else {
      EXPECT_EQ(test::ReadFile(dir / "out.csv"),
                "\"CCBF\",38.7500,\"03/09/93\",\"PRC\",582\r\n"
                "\"CPL\",32.3750,\"03/09/93\",\"PRC\",2114\r\n"
                "\"DELL\",20.0000,\"03/09/93\",\"PRC\",10\r\n");
      EXPECT_EQ(test::ReadFile(dir / "status.txt"), "0 No errors.\r\n");
      EXPECT_NE(console.text().find("Conversion complete."), std::string::npos);
      EXPECT_EQ(ExitStatus(conv), 0);
    }
  }
}

}  // namespace
}  // namespace qrfx
