#include "shell/help_topics.h"

#include <span>

#include "core/conversion.h"

namespace qrfx {
namespace {

// Stands for a line of "-" as long as the line before it.
constexpr const char* kUnderline = nullptr;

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

// CompuServe (18)
constexpr const char* kCompuServe[] = {
    "Compuserve Format - Current Prices from WinCim (or NAVCIS):",
    kUnderline,
    "",
    " Ticker   Volume    High       Low      Last    Change   Update",
    "",
    " ccbf        58    50.500    49.750    50.500    +0.750   3:53",
    " cpl        823    36.750    36.500    36.625    -0.125   4:00",
    " t        21854    64.750    63.250    64.750    +1.000   4:01",
    "",
    "Notes:",
    "    - Use Quotes function in WinCim, then File/Save As... to save",
    "      to a file.",
    "    - This is almost the same as the format used by NAVCIS. NAVCIS",
    "      includes a header, which we strip off, that starts with:",
    "          Subject:",
    "",
    "Compuserve Format - Current Prices, BASICQUOTES (Captured session):",
    kUnderline,
    "",
    "...<other captured stuff>",
    "Issue: fiiix,ftifx,gr,ccbf",
    "",
    "Name                       Volume    Hi/Ask   Low/Bid     Last  Change Update",
    "-------------------------  ------    ------   -------   ------  ------ ------",
    "BB&T FINL CORP COM           288     34.000    33.625   33.750   0.000   6/25*",
    "BRUNSWICK CORP COM          1440     13.375    12.750   12.750  -0.375   6/25",
    "BELL ATLANTIC CORP COM      5850     58.000    57.250   57.625  -0.250   6/25",
    "BELLSOUTH CORP COM          4045     55.250    54.625   55.000   0.000   6/25",
    "",
    "...<other captured stuff>",
    "",
    "Notes:",
    "    - The captured session must not start with any of these tokens:",
    "        Ticker",
    "        Subject",
    "    - Must have 80 column format, no 'Press CR to Continue' messages.",
    "    - Quotes go from 'Issue:' to first blank line.",
    "      'Issue:' line must be included to get ticker symbols.",
    "    - The 'Update' field can be a date (after market closes) or time",
    "      (before market closes). If it's a date, use it. If it's time,",
    "      we use the date specified in the Parameter file.",
    "    - Multiple 'blocks' of quotes can exist in download file.",
    "    - Be sure HistFlg=0, or is not specified, in Parameter file.",
    "",
    "Compuserve Format - Current Prices, QQUOTES:",
    kUnderline,
    "",
    "\"CPL\",2284,32.500,32.250,32.250,.125,19930319",
    "\"HRB\",4092,38.25,37.875,38,0,-.25,19930319",
    "\"FIIIX\",0,12.110,12.110,12.110,0,19930315",
    "",
    "Notes:",
    "    - Options used: Commas, Quoted Tickers",
    "    - Items selected: 1,2,3,4,5,6,7",
    "    - Be sure HistFlg=0, or is not specified, in Parameter file.",
    "",
    "Compuserve Format - Historical Prices, Multiple Dates:",
    kUnderline,
    "",
    "2,\"HRB\",09367110 ,930413,930414,\"D\"",
    "930413,3648,35.125,34.375,34.375",
    "930414,2429,34.750,34.250,34.625",
    "",
    "Notes:",
    "    - BegDate and EndDate must be set in the Parameter file, but the",
    "      values aren't used since the data contains dates.",
    "      To convert Multiple Dates, BegDate must not be equal to EndDate.",
    "    - If frequency is not 'D', then VOLUME is set to 0",
    "      since it's cumulative.",
    "    - Compuserve uses unrecognized format if range of 1 date used.",
    "    - Be sure HistFlg=1 in Parameter file.",
    "    - Options used: DIF",
    "    - Items selected: 1,2,3,4,5",
    "",
    "Compuserve Format - Historical Prices, Single Date:",
    kUnderline,
    "",
    "2,930315",
    "\"FIIIX\",0,12.110,12.110,12.110",
    "\"CCBF\",353,37.750,37.250,37.750",
    "",
    "Notes:",
    "    - BegDate and EndDate must be set in the Parameter file, but the",
    "      values aren't used since the data contains dates.",
    "      To convert Single Date file, BegDate must be equal to EndDate.",
    "    - Be sure HistFlg=1 in Parameter file.",
    "    - Options used: DIF",
    "    - Items selected: 1,2,3,4,5",
    "",
};

// Prodigy (19)
constexpr const char* kProdigy[] = {
    "Prodigy Format (Current Quotes):",
    kUnderline,
    "",
    "\"SYMBOL\",\"DATE\",\"LAST\",\"CHANGE\",\"OPEN\",\"HIGH\",\"LOW\",\"VOLUME\",\"NOTE\"",
    "\"CCBF\",\"03/09/93\",38.75,1.375,38.75,38.75,37.75,58200,\"*  \"",
    "\"CPL\",\"03/09/93\",32.375,-0.25,32.625,32.625,32.25,211400,\"   \"",
    "",
    "Prodigy Format (Closing Quotes):",
    kUnderline,
    "",
    "\"SYMBOL\",\"CLOSE PRICE\",\"CLOSE DATE\",\"NOTES\"",
    "\"CCBF\",36.25,\"06/10/93\",\"   \"",
    "\"INTC\",54.625,\"06/10/93\",\"   \"",
    "",
    "Notes:",
    "    - We look at the header record to determine the format of the",
    "      downloaded data.",
    "    - Options used: Comma Delimited With Headings",
    "",
};

// AOL (22)
constexpr const char* kAol[] = {
    "AOL Format:",
    kUnderline,
    "",
    "                Curr.           Purch.  Gain/",
    "Symbol  Qty.    Price   Change  Price   Loss    Value",
    "",
    "ABT     ---     41      +1/4                    ",
    "ABX     ---     29 7/8  0                       ",
    "BCR     ---     35 1/8  +1/2                    ",
    "FIIIX   ---     12.17   -0.19",
    "",
    "Notes:",
    "    - The first 3 lines are skipped. All subsequent lines are",
    "      processed as price lines until a blank line is reached.",
    "    - BegDate in Parameter file is used since no date is provided.",
    "",
};

// GEnie (20)
constexpr const char* kGenie[] = {
    "GEnie Format (Captured terminal session):",
    kUnderline,
    "",
    "...<other captured stuff>",
    "Enter Ticker Symbol(s) or <CR> to end?",
    "",
    "Tick  Description               TP C Date    High     Low      Close  Vol 100s",
    "CPL   CAROLINA PWR & LT CO           03/26   32.625   32.375   32.500    767",
    "                                     03/25   32.750   32.375   32.625   5155",
    "",
    "Tick  Description               TP C Date    High     Low      Close  Vol 100s",
    "CPL   CAROLINA PWR & LT CO      PR   03/26   75.250   75.250   75.250      0",
    "                                     03/25           NOT TRADED",
    "",
    "Tick  Description               TP C Date    High     Low      Close  Vol 100s",
    "FIIIX FINANCIAL INDL INC FD     X    03/26   12.070   12.070",
    "                                     03/25   12.090   12.090",
    "...<other captured stuff>",
    "",
    "Notes:",
    "     - Three formats: Stock, Mutual Fund, Nasd.",
    "     - Second price is for previous day.",
    "     - 'C' field may contain part of ticker symbol (ie, WANGA, WANGB).",
    "     - 'TP' field indicates type. We only recognize: blank, X, or F/Z.",
};

// Delphi (21)
constexpr const char* kDelphi[] = {
    "Delphi Format:",
    kUnderline,
    "",
    "...<other captured stuff>",
    "Symbol(s), ?, or EXIT> CCBF,CPL,FIIIX",
    "        Last      Close/Bid Open/Ask  High      Low       Volume",
    "CCBF     38 1/4    38        38 1/4                              800",
    "CPL      32 3/8    32 3/8    32 1/2    32 1/2    32 1/4       165100",
    "FIIIX   Bid/Asked 1217      1217",
    "...<other captured stuff>",
    "",
    "Notes:",
    "     - Multiple 'blocks' of quotes can exist in download file.",
    "     - BegDate and EndDate in Parameters file are important:",
    "       If BegDate=EndDate, Last is closing price on that date.",
    "       If BegDate<>EndDate, Last is closing price for EndDate,",
    "           Close is closing price for BegDate.",
    "",
};

// MetaStock (24)
constexpr const char* kMetaStock[] = {
    "MetaStock Format:",
    kUnderline,
    "",
    "\\METASTOCK_DIR\\DATA",
    "If DATA\\MASTER file does not exist, then METASTOCK is assumed to be",
    "the DATA directory.",
    "In the DATA directory there's:",
    "    MASTER F1.DAT F1.DOP F2.DAT F2.DOP ...",
    "Notes:",
    "    - If ServiceDir not specified in Parameter file, \\MSTOCK used.",
    "      This must be a quoted string.",
    "    - ServiceDir can be either the MetaStock program or data directory.",
    "    - If HistFlg is not specified in Parameter file, then only those",
    "      prices between BegDate and EndDate in Parameter file retrieved.",
    "    - The Frequency value in the Parameter file can be used to limit",
    "      the output data to Weekly or Monthly values.",
    "    - The volume is assumed to be in hundreds.",
    "",
};

// TeleChart 2000 (23)
constexpr const char* kTeleChart[] = {
    "Telechart 2000 Format:",
    kUnderline,
    "",
    "\\TELEFILE_DIR\\DATA",
    "In the TELEFILE directory, the TELEFILE file contains the name of the",
    "data directory on Line #11. If TELEFILE does not exist in TELEFILE_DIR,",
    "then TELEFILE_DIR is assumed to be the DATA directory.",
    "In the DATA directory there's:",
    "    BASENAME A B C D E ...",
    "BASENAME lists available Ticker Symbols.",
    "Each subdir (A\\, B\\, etc) contains ticker symbol data files.",
    "Ticker symbol data files are SYMBOL.NDX, and have this binary format:",
    "    24 bytes of header",
    "    date, high, low, close, volume, open",
    "    date, high, low, close, volume, open",
    "...",
    "Notes:",
    "    - If ServiceDir not specified in Parameter file, \\TC2000 used.",
    "      This must be a quoted string.",
    "    - ServiceDir can be either the Telechart program or data directory.",
    "    - If HistFlg is not specified in Parameter file, then only those",
    "      prices between BegDate and EndDate in Parameter file retrieved.",
    "    - The Frequency value in the Parameter file can be used to limit",
    "      the output data to Weekly or Monthly values.",
    "    - The volume is assumed to be total, and thus is divided by 100.",
    "",
};

constexpr const char* kCsv[] = {
    "CSV Format (delimited price files):",
    kUnderline,
    "",
    "Symbol,Date,Open,High,Low,Close,Volume",
    "IBM,2024-01-02,161.5000,163.2000,160.9000,162.8000,4512000",
    "IBM,2024-01-03,162.9000,164.0000,162.1000,163.4000,3987000",
    "",
    "Notes:",
    "    - DnldData names one file, a folder of files or a wildcard",
    "      such as QUOTES\\*.CSV; each file is read in name order.",
    "    - A header line names the columns: Symbol or Ticker, Date,",
    "      Time, Open, High, Low, Close, Volume, OpenInt, and the names",
    "      of every OutputStyle (<TICKER>, <DTYYYYMMDD>, AmiBroker's",
    "      $FORMAT line, Amount, From Symbol...). Other columns are",
    "      skipped. A file without a header is read in the order of",
    "      DnldFmt=<column names> (Skip for a column to pass over),",
    "      else of OutputFmt (InputFmt): the default line reads back.",
    "    - Without a Symbol column the file name is the symbol;",
    "      DnldSymbol=FILE takes it always, DnldSymbol=<name> takes",
    "      the header column of that name.",
    "    - The separator (comma, semicolon, tab) is found from the",
    "      first line; DnldSeparator={COMMA|SEMICOLON|TAB} sets it.",
    "    - Dates are read as YYYY-MM-DD, YYYYMMDD, MM/DD/YYYY, MM/DD/YY,",
    "      DD.MM.YYYY or YYYY/MM/DD; DnldDateFormat=<one of them>",
    "      accepts only that form. DecimalComma=YES reads 12,5.",
    "    - A time is read from a Time column or after the date",
    "      (2024-01-02 09:30:00). An empty value is one the file",
    "      does not hold.",
    "    - A line that cannot be read is noted with its line number",
    "      and skipped; the other lines are converted.",
    "    - Volumes are not divided unless VolumeDiv is given.",
    "",
};

struct TopicText {
  int id;
  std::span<const char* const> lines;
};

constexpr TopicText kTopics[] = {
    {kHelpDescription, kDescription},
    {kHelpOperation, kOperation},
    {kHelpParameters, kParameters},
    {kHelpCompuServe, kCompuServe},
    {kHelpProdigy, kProdigy},
    {kHelpGenie, kGenie},
    {kHelpDelphi, kDelphi},
    {kHelpAol, kAol},
    {kHelpTeleChart, kTeleChart},
    {kHelpMetaStock, kMetaStock},
    {kHelpCsv, kCsv},
};

constexpr char kHelpTitle[] = "Conversion Filter Help";
constexpr int kHelpColumns = 70;
constexpr int kHelpLines = 22;
constexpr int kPageUps = 6;

}  // namespace

const std::vector<HelpItem>& HelpMenuItems() {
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
  for (const TopicText& topic : kTopics) {
    if (topic.id != id) continue;
    for (const char* line : topic.lines) {
      if (line == kUnderline) {
        lines.emplace_back(lines.empty() ? 0 : lines.back().size(), '-');
      } else {
        lines.emplace_back(line);
      }
    }
  }
  return lines;
}

void ShowHelpTopic(Conversion& conv, WindowHandle, int id) {
  ConsoleWindow& console = conv.window;
  console.SetNextWindowSize(kHelpColumns, kHelpLines);
  WindowHandle help = console.CreateConsoleWindow(kHelpTitle, 0, kOwnedByMain);
  if (help == 0) return;
  WindowHandle kept = console.SetCurrentWindow(help);
  std::string text;
  for (const std::string& line : HelpTopicLines(id)) {
    text = line;
    text += '\n';
    console.PrintText(text);
  }
  for (int i = 0; i < kPageUps; ++i) console.SendPageUp(help);
  console.SetCurrentWindow(kept);
}

}  // namespace qrfx
