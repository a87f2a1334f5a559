/*
 * Builds the Help menu's entries and shows the chosen topic in a window of its own. Three topics
 * are stored here; the services' topics come from the rows of Services(), so a new row brings both
 * its menu entry and its text. Menu and lookup are tied together by the topic id: HelpMenuItems
 * hands it out, and ShowHelpTopic gets it back and has HelpTopicLines turn the stored lines into
 * printable ones.
 */
#include "shell/help_topics.h"

#include "core/conversion.h"
#include "core/help_text.h"

namespace qrfx {
namespace {

// Description (15)
constexpr const char* kDescription[] = {
    "",
    "What is the Conversion Filter?",
    kUnderline,
    "",
    "The Conversion Filter converts stock price information downloaded from",
    "online sources into user-defined, comma-delimited format. This lets",
    "you massage data in order to read it into a portfolio manager program.",
    "The Conversion Filter does not perform any communications - you need",
    "separate software for this.",
    "",
    "Some online services require that you 'capture' online sessions to a",
    "file, using your communications software. Some support downloading the",
    "data to an unformatted file. For these files, the Conversion Filter",
    "parses out the price information, constructing a comma-delimited file.",
    "",
    "Other online services do provide direct methods of downloading price",
    "data to a formatted file. For these files, the Conversion Filter can",
    "alter the order of the data.",
};

// Operation (16)
constexpr const char* kOperation[] = {
    "Operation",
    kUnderline,
    "",
    "At program startup, the Conversion Filter asks for a Parameter",
    "File to process. The Parameter File format is discussed in another",
    "help topic. After you select the Parameter File, the Conversion",
    "Filter executes the conversion operation according to the values",
    "in the Parameter File.",
    "",
    "You can also choose from these menu items:",
    "    File",
    "        Parameter File - Select a Parameter File to process.",
    "        Save Buffer    - Save the displayed text to a file.",
    "        Exit           - Exit from the program.",
    "    Help - Get help of various program topics.",
    "    Exit - Exit from the program. ",
};

// Parameters (17)
constexpr const char* kParameters[] = {
    "Parameter file format (strings can optionally be quoted):",
    kUnderline,
    "(REQ)    Service={COMPUSERVE|PRODIGY|TELECHART|METASTOCK|AOL|GENIE|DELPHI}",
    "(OPT)    ServiceDir=<directory>",
    "             Used by Telechart and MetaStock. Should be quoted string.",
    "(OPT)    TickData=<file containing ticker symbols>",
    "             Restricts ticker symbol data for Telechart and MetaStock.",
    "(REQ)    DnldData=<file containing downloaded data>",
    "             Either downloaded file or captured terminal session.",
    "(OPT)    OutputData=<file to put converted data into>",
    "             If not specified, standard output is used.",
    "(OPT)    OutputFmt={SYMBOL,DATE,TYPE,OPEN,CLOSE,CHANGE,HIGH,LOW,VOLUME}",
    "             Order of data output. Default: SYMBOL,CLOSE,DATE,TYPE,VOLUME",
    "(OPT)    HistFlg={0(false) | 1(true)}",
    "             If not specified, default is 0.",
    "(OPT)    BegDate=mm/dd/yy",
    "(OPT)    EndDate=mm/dd/yy",
    "             Dates only used if downloaded data does not include dates.",
    "(OPT)    Frequency={M(monthly) | W(weekly) | D(daily)}",
    "             Used to limit amount of data.",
    "(OPT)    VolumeDiv=volume divisor",
    "             Overrides default behavior for volume listed for each",
    "             service, which calculates volume in hundreds.",
    "(OPT)    OutputStyle={CSV|GNUCASH|PORTFOLIO|BEANCOUNT|LEDGER|",
    "                      AMIBROKER|METASTOCK-ASCII|SQLITE|METASTOCK}",
    "             Sets the keys below and the columns for a program",
    "             that reads prices; keys after it refine it.",
    "(OPT)    DateFormat={MM/DD/YY|MM/DD/YYYY|YYYY-MM-DD|YYYYMMDD|",
    "                     DD.MM.YYYY|YYYY/MM/DD}   Default: MM/DD/YY",
    "(OPT)    Header={YES|NO}   A first line naming the columns.",
    "(OPT)    Separator={COMMA|TAB|SEMICOLON}   Default: COMMA",
    "(OPT)    Quote={DOUBLE|NONE}   Default: DOUBLE",
    "(OPT)    LineEnd={CRLF|LF}   Default: CRLF",
    "(OPT)    Currency=<currency of the prices>   Default: USD",
    "(OPT)    Namespace=<GnuCash namespace of the securities>",
    "(OPT)    Update={YES|NO}   Default: NO (--update: YES)",
    "             Adds to OutputData only the prices newer than the",
    "             newest it holds for each security.",
    "             An OutputData folder, or a name holding %s, gets one",
    "             file per security (with METASTOCK a MetaStock data",
    "             directory); one ending in .db or .sqlite is a SQLite",
    "             database. Keys can also be set with --set KEY=VALUE.",
    "Example Parameter file:",
    "    Service=Compuserve",
    "    DnldData=QRCOMP.LST",
    "    OutputData=QRCOMP.OUT",
    "This example will convert QRCOMP.LST, a WinCIM file of prices from",
    "CompuServe, into QRCOMP.OUT, a comma-delimited price file.",
};

// Ties a menu id to its stored lines, in which kUnderline entries are still unexpanded.
struct TopicText {
  int id;
  HelpText lines;
};

// The program's own topics; each service's comes from its row of the service table.
constexpr TopicText kTopics[] = {
    {kHelpDescription, kDescription},
    {kHelpOperation, kOperation},
    {kHelpParameters, kParameters},
};

// The lines of topic id; empty for an unknown id.
HelpText TopicLines(int id) {
  // The program's own topics are searched first, so a service row that reused one of their ids
  // would show the wrong text; ids have to differ across both tables.
  for (const TopicText& topic : kTopics)
    if (topic.id == id) return topic.lines;
  // help_text is followed without a null test, so a row with a help_topic needs a text as well.
  for (const ServiceInfo& s : Services())
    if (s.help_topic == id) return *s.help_text;
  return {};
}

constexpr char kHelpTitle[] = "Conversion Filter Help";
constexpr int kHelpColumns = 70;
constexpr int kHelpLines = 22;
// Has to be enough to bring the longest topic back to its first line. If a page is about the
// window's 22 lines, the 49 lines of kParameters need two; a much longer topic could need a higher
// count.
constexpr int kPageUps = 6;

}  // namespace

const std::vector<HelpItem>& HelpMenuItems() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. Services added to the table after that call would not appear in the menu.
  static const std::vector<HelpItem> items = [] {
    std::vector<HelpItem> list = {
        {"&Description", kHelpDescription},
        {"Operatio&n", kHelpOperation},
        {"&Parameters", kHelpParameters},
    };
    for (const ServiceInfo& s : Services()) list.push_back({s.help_label, s.help_topic});
    return list;
  }();
  return items;
}

std::vector<std::string> HelpTopicLines(int id) {
  std::vector<std::string> lines;
  for (const char* line : TopicLines(id)) {
    // Compares pointers, not characters: a topic has to use kUnderline itself, and a string with
    // the same text would be printed as it stands.
    if (line == kUnderline) {
      // The rule is as long as the line before it, so "Operation" gets nine dashes. As the first
      // entry of a topic it becomes an empty line.
      lines.emplace_back(lines.empty() ? 0 : lines.back().size(), '-');
    } else {
      lines.emplace_back(line);
    }
  }
  return lines;
}

void ShowHelpTopic(Conversion& conv, WindowHandle, int id) {
  ConsoleWindow& console = conv.window;
  // The size applies to the next window made, so it has to be set before CreateConsoleWindow.
  console.SetNextWindowSize(kHelpColumns, kHelpLines);
  WindowHandle help = console.CreateConsoleWindow(kHelpTitle, 0, kOwnedByMain);
  // Nothing has to be restored here, as the current window has not been changed yet.
  if (help == 0) return;
  // PrintText takes no window and writes to the current one, so the help window is made current
  // while the topic is printed. The handle returned here is put back at the end; without that,
  // later output would land in the help window.
  WindowHandle kept = console.SetCurrentWindow(help);
  std::string text;
  // An unknown id gives no lines, so its window opens empty.
  for (const std::string& line : HelpTopicLines(id)) {
    text = line;
    text += '\n';
    console.PrintText(text);
  }
  // Printing moves the view down a topic longer than the window, so it is paged back for reading
  // from the top.
  for (int i = 0; i < kPageUps; ++i) console.SendPageUp(help);
  console.SetCurrentWindow(kept);
}

}  // namespace qrfx
