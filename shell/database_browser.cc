/*
 * Lets the user pick securities from a database folder and converts them through an ordinary
 * parameter file. ChooseDatabase reduces a chosen file to its folder and hands it to
 * BrowseDatabase, which loops between the list and the questions of AskHow until the user leaves
 * or a conversion starts. The answers and the date range collect in a MarkedConversion, from which
 * a ticker list and a parameter file are written. The run then starts from that saved file, so the
 * same conversion can be repeated later without the window.
 */
#include "shell/database_browser.h"

#include <string>

#include "core/conversion.h"
#include "core/output_form.h"
#include "core/run_files.h"
#include "databases/security_browser.h"
#include "platform/current_folder.h"
#include "platform/text_file.h"
#include "shell/start_shell.h"

namespace qrfx {
namespace {

const char kCaption[] = "Convert Marked";
const char kBrowseCaption[] = "Browse Database";

// A name typed in the window, made to name the same file from anywhere: a
// parameter file kept for batch runs may be run from another folder.
std::string Absolute(const std::string& name) {
  // An empty name stays empty, since putting the folder before it would turn it into the folder
  // itself.
  if (name.empty() || name.front() == '/') return name;
  std::string folder = CurrentFolder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name;
}

// True needs both Create and Close to succeed. Otherwise the user is told here, so the caller
// needs no message of its own.
bool WriteTextFile(Conversion& conv, const std::string& path, const std::string& text) {
  FileWriter file;
  if (file.Create(conv.paths.Resolve(path))) {
    file.WriteText(text);
    if (file.Close()) return true;
  }
  conv.window.ShowMessage(kCaption, "Could not write " + path + ".");
  return false;
}

// The style, the output and the parameter file's name, asked one after the
// other; nothing when the user cancels one of them.
std::optional<MarkedConversion> AskHow(Conversion& conv, std::size_t marked) {
  MarkedConversion how;
  std::string styles;
  for (std::string_view name : OutputStyleNames()) styles += (styles.empty() ? "" : ", ") + std::string(name);
  while (true) {
    // how.style goes back into the question, so after a refused name the next round starts from
    // what was typed.
    std::optional<std::string> style =
        conv.window.AskText(kCaption, "Output style (empty for price lines; " + styles + "):", how.style);
    if (!style) return std::nullopt;
    how.style = *style;
    if (how.style.empty() || FindOutputStyle(how.style) != nullptr) break;
    conv.window.ShowMessage(kCaption, "\"" + how.style + "\" is not a style. The styles are " + styles + ".");
  }
  const std::string what = std::to_string(marked) + (marked == 1 ? " security" : " securities");
  std::optional<std::string> output =
      conv.window.AskText(kCaption, "Write the prices of the " + what + " to the file:", "prices.txt");
  // An empty answer counts as a cancel, because the run needs an output name; an empty style, by
  // contrast, is a valid choice.
  if (!output || output->empty()) return std::nullopt;
  how.output = *output;
  std::optional<std::string> kept = conv.window.AskText(
      kCaption, "Save as parameter file (the ticker list is kept beside it):", "marked.par");
  if (!kept || kept->empty()) return std::nullopt;
  how.parameter_file = *kept;
  return how;
}

// The earliest first date and the latest last date of the marked rows, as
// yyyymmdd; empty where none of them has one.
void SetDateRange(const std::vector<BrowserRow>& rows, const std::vector<int>& marked,
                  MarkedConversion& how) {
  // Keeps the digits in their order, so 1996-03-15 becomes 19960315. A text without exactly eight
  // digits counts as no date.
  auto compact = [](const std::string& date) {
    std::string digits;
    for (char c : date)
      if (c >= '0' && c <= '9') digits += c;
    return digits.size() == 8 ? digits : std::string();
  };
  for (int row : marked) {
    const BrowserRow& r = rows[static_cast<std::size_t>(row)];
    const std::string first = compact(r.first_date), last = compact(r.last_date);
    // Comparing as text gives date order because both sides are eight digits with the year first:
    // "19951229" < "19960102".
    if (!first.empty() && (how.first_date.empty() || first < how.first_date)) how.first_date = first;
    if (!last.empty() && (how.last_date.empty() || last > how.last_date)) how.last_date = last;
  }
}

}  // namespace

std::string TickerFileBeside(const std::string& parameter_file) {
  const std::size_t slash = parameter_file.rfind('/');
  const std::size_t dot = parameter_file.rfind('.');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  // The dot must come after the first character of the last path part. "marked.par" gives
  // "marked.tkr", but "a.b/marked" gives "a.b/marked.tkr" and "dir/.par" gives "dir/.par.tkr".
  const bool has_extension = dot != std::string::npos && dot > name_start;
  return (has_extension ? parameter_file.substr(0, dot) : parameter_file) + ".tkr";
}

std::string MarkedParameterText(const BrowsedDatabase& db, const MarkedConversion& how,
                                const std::string& ticker_file) {
  std::string text;
  // The whole history of the marked ones: from the first date any of them
  // holds to the last (without dates a run writes only today's prices).
  text += "Service=" + std::string(db.service()) + "\n";
  text += "ServiceDir=" + Absolute(db.dir()) + "\n";
  text += "TickData=" + Absolute(ticker_file) + "\n";
  text += "OutputData=" + Absolute(how.output) + "\n";
  if (!how.first_date.empty()) text += "BegDate=" + how.first_date + "\n";
  if (!how.last_date.empty()) text += "EndDate=" + how.last_date + "\n";
  if (!how.style.empty()) text += "OutputStyle=" + how.style + "\n";
  return text;
}

Status BrowseDatabase(Conversion& conv, std::string_view dir) {
  if (conv.run_in_progress) {
    conv.window.ShowMessage(kBrowseCaption, "A conversion is still running. Browse when it is complete.");
    return {};
  }
  std::string why;
  std::unique_ptr<BrowsedDatabase> db = BrowsedDatabase::Open(conv, dir, &why);
  if (!db) {
    conv.window.ShowMessage(kBrowseCaption, "Cannot browse: " + why + ".");
    return {};
  }
  std::vector<BrowserRow> rows = db->Rows();
  // The count first: a long folder name is cut at the window's edge.
  const std::string title =
      std::to_string(rows.size()) + (rows.size() == 1 ? " security" : " securities") + " in the " +
      (db->service() == std::string("METASTOCK") ? "MetaStock" : "TeleChart") + " folder " + std::string(dir);
  // The callback holds references to conv and the open database, so it must not be used after this
  // function returns and db is destroyed.
  BrowsedDatabase& open = *db;
  BrowserPrices prices = [&conv, &open](int row, bool& closes_only) {
    return open.Prices(conv, row, closes_only);
  };
  std::vector<int> marked;
  while (true) {
    BrowseOutcome outcome = conv.window.Browse(title, rows, prices, marked);
    // Leaving the list, or asking for a conversion with nothing marked, ends the browser with Ok.
    if (!outcome.convert || outcome.marked.empty()) return {};
    marked = outcome.marked;
    std::optional<MarkedConversion> how = AskHow(conv, outcome.marked.size());
    if (!how) continue;  // back to the list, the marks kept
    if (TestPath(conv, how->parameter_file) != kPathMissing &&
        !conv.window.AskYesNo(kCaption, how->parameter_file + " already exists.\nReplace it?"))
      continue;
    // how is new in each round, so the range starts empty and covers just the present marks.
    SetDateRange(rows, outcome.marked, *how);
    const std::string ticker_file = TickerFileBeside(how->parameter_file);
    std::string tickers;
    for (int row : outcome.marked) tickers += db->Symbol(row) + "\n";
    // The ticker list goes first: if it cannot be written, no parameter file is written that names
    // it. Either failure leads back to the list.
    if (!WriteTextFile(conv, ticker_file, tickers) ||
        !WriteTextFile(conv, how->parameter_file, MarkedParameterText(*db, *how, ticker_file)))
      continue;
    // RunGuarded is given no file name, so this has to be set before the call.
    conv.ParameterFileName = how->parameter_file;
    return RunGuarded(conv);
  }
}

Status ChooseDatabase(Conversion& conv, WindowHandle owner, int) {
  std::optional<std::string> chosen = conv.window.ChooseFile(
      owner, {{"Database Folders", "MASTER;EMASTER;XMASTER;BASENAME;TELEFILE"}, {"All Files", "*.*"}});
  if (!chosen) return {};
  const std::size_t slash = chosen->rfind('/');
  // "/data/ms/MASTER" gives "/data/ms". A file directly under the root needs its own case, since
  // cutting at position 0 would leave an empty name.
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? "/"
                                                        : chosen->substr(0, slash);
  return BrowseDatabase(conv, folder);
}

}  // namespace qrfx
