/*
 * Reads the issues of a MetaStock directory and reports them in one of three ways: rows of a
 * SQLite table, lines of a chosen output form, or a plain table with a heading and a count.
 * ListMetaStockDatabase only turns a thrown MetaStockError into a return code; ListIssues does the
 * work and passes the issues in turn to its lambda list, which picks the way. It tests the
 * database pointer first and the styled flag second, so both must be settled before the loop
 * starts.
 */
#include "databases/metastock_listing.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/conversion.h"
#include "core/run_files.h"
#include "core/sqlite_output.h"
#include "core/value_parsers.h"
#include "databases/database_context.h"
#include "databases/metastock_conversion.h"
#include "databases/metastock_files.h"
#include "databases/period_selection.h"
#include "databases/text_encoding.h"

namespace qrfx {
namespace {

// Pads a UTF-8 text with blanks to width characters.
std::string PaddedText(std::string text, std::size_t width) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so é (C3 A9) is one
  // character: at width 15 it gets 14 blanks, where printf's own padding, which counts bytes,
  // would add 13. A longer text is returned uncut.
  std::size_t characters = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  if (characters < width) text.append(width - characters, ' ');
  return text;
}

int ListIssues(Conversion& conv, std::string_view dir_as_typed) {
  ConversionDatabaseContext reading(conv);
  DatabaseContext& ctx = reading.context();
  const std::string data_dir = MetaStockDataDirOf(ctx, dir_as_typed);
  MetaStockDirectory dir;
  ReadMetaStockDirectory(ctx, data_dir, dir);
  const OutputForm& form = conv.params.form;
  // Output keys given for the listing write it in their form, lines of
  // securities only; a SQLite form writes the table of securities into the
  // database that OutputData names.
  const bool styled = !(form == OutputForm{});
  // Stays null unless the form is SQLite; the branches below use it as the test for that.
  std::unique_ptr<SqliteOutput> database;
  if (form.sink == OutputSink::kSqlite) {
    database = std::make_unique<SqliteOutput>();
    if (!database->Open(conv.params.OutputData.Resolve(conv.paths))) {
      conv.PrintText("cannot write \"" + conv.params.OutputData.written() +
                     "\" as a SQLite database: " + database->error() + "\n");
      return kFileError;
    }
  } else if (styled) {
    conv.PrintText(FormatListingHeader(form));
  } else {
    conv.PrintText("Data directory: " + dir.real_dir + "\n");
    if (dir.emaster_notice_line != 0) conv.PrintText("MASTER cannot be read: the issues of EMASTER\n");
    conv.PrintText(
        "Index  File       Ticker          P Fields   Records       First       Last        Name\n");
  }
  // The names of the securities are those a conversion of the directory gives them.
  ReserveIssueNames(ctx.output, dir);
  int listed = 0;
  int status = 0;
  bool all_stored = true;
  auto list = [&](const IssueInfo& entry, long position) {
    char file[24];
    std::snprintf(file, sizeof file, "F%u.%s", static_cast<unsigned>(entry.file_number),
                  entry.data_extension());
    // A blank, a control character or a byte above 126 becomes ?, so the column never looks empty.
    char period = entry.period >= 33 && entry.period < 127 ? entry.period : '?';
    const std::string name(entry.long_name.empty() ? entry.name.view() : entry.long_name.view());
    const std::string symbol = IssueSymbol(entry);
    ++listed;
    if (database) {
      // A date listed as a dash goes into the table as an empty text.
      const std::string first = ListedDate(entry.start_date), last = ListedDate(entry.end_date);
      char text[kMaxFormSymbol];
      const char* end = AppendUtf8Symbol(text, symbol);  // as the prices table holds it
      const SqliteOutput::Security security{std::string(text, static_cast<std::size_t>(end - text)),
                                            Cp1252ToUtf8(TrimAndUnquote(name)),
                                            std::string(1, period),
                                            first == "-" ? std::string() : first,
                                            last == "-" ? std::string() : last,
                                            ReadPriceFileState(ctx.files, dir, entry).records};
      // A failed row doesn't stop the loop; it keeps the commit below from being tried.
      if (!database->InsertSecurity(security)) all_stored = false;
      return;
    }
    if (styled) {
      PriceRecord first, last;
      auto dated = [](float stored, PriceRecord& record) -> const PriceRecord* {
        // The negated comparison makes NaN count as no date too. The pointer returned is to first
        // or last, which must live until the line is formatted.
        if (!(stored > 0.0f) || stored > kLastDatabaseDate) return nullptr;
        SetDatabaseDate(stored, record);
        return &record;
      };
      const std::string fields = FieldLetters(entry.field_bits);
      const std::string shown_symbol = Cp1252ToUtf8(symbol);
      const std::string shown_name = Cp1252ToUtf8(TrimAndUnquote(name));
      std::string named;
      if (form.symbols != SymbolRule::kAsIs && !symbol.empty()) named = FormSymbolName(conv, symbol).name;
      ListedSecurity security{position,
                              file,
                              shown_symbol,
                              shown_name,
                              period,
                              fields,
                              named,
                              dated(entry.start_date, first),
                              dated(entry.end_date, last)};
      conv.PrintText(FormatListedSecurity(form, security));
      return;
    }
    char line[1024];
    // snprintf cuts a line too long for the buffer. The symbol is padded beforehand because %-15s
    // would count bytes; the name comes last and needs no padding.
    std::snprintf(
        line, sizeof line, "%5ld  %-10s %s %c %-8s %-13s %-11s %-11s %s\n", position, file,
        PaddedText(Cp1252ToUtf8(symbol), 15).c_str(), period, FieldLetters(entry.field_bits).c_str(),
        ReadPriceFileState(ctx.files, dir, entry).text.c_str(), ListedDate(entry.start_date).c_str(),
        ListedDate(entry.end_date).c_str(), Cp1252ToUtf8(name).c_str());
    conv.PrintText(line);
  };
  const long total = static_cast<long>(dir.issues.size());
  // Runs one turn past the last issue, so that a MASTER error is shown even when no XMASTER issue
  // follows. With master_issues 3 and total 3, turn 3 shows the error and lists nothing; with
  // total 5 it shows the error and then lists issue 4.
  for (long i = 0; i <= total; ++i) {
    if (i == dir.master_issues && dir.master_error != 0) {
      // Shown; the listing goes on with XMASTER.
      status = ShowMetaStockError(ctx.output, dir.master_error).code;
    }
    if (i < total) list(dir.issues[static_cast<std::size_t>(i)], i + 1);
  }
  if (database) {
    // Commit is tried only when all rows went in. Either failure rolls back, after the message has
    // taken the error text.
    if (!all_stored || !database->Commit()) {
      conv.PrintText("cannot store the securities in \"" + conv.params.OutputData.written() +
                     "\": " + database->error() + "\n");
      database->Rollback();
      return kFileError;
    }
    conv.PrintText(std::to_string(listed) + (listed == 1 ? " issue" : " issues") +
                   " in the table securities of " + conv.params.OutputData.written() + "\n");
    // A MASTER error shown in the loop is still the result, though the rows are stored.
    return status;
  }
  if (styled) return status;
  if (dir.xmaster_stop_line != 0)
    conv.PrintText("XMASTER cannot be read from record " + std::to_string(dir.xmaster_stop_line) + " on\n");
  conv.PrintText(std::to_string(listed) + (listed == 1 ? " issue\n" : " issues\n"));
  return status;
}

}  // namespace

int ListMetaStockDatabase(Conversion& conv, std::string_view dir_as_typed) {
  // A MetaStock error, its "ERROR: " line shown, ends the listing with its number.
  try {
    return ListIssues(conv, dir_as_typed);
  } catch (const MetaStockError& e) {
    return e.code;
  }
}

}  // namespace qrfx
