/*
 * Turns the words of argv into a CommandLine and supplies the fixed --help and --version texts.
 * The parser goes through the words once, left to right, and checks an option's value as soon as
 * it is read. The first bad option or value puts a message in error and ends the parse there, so a
 * caller has to look at error before using the other fields, which may be half filled. Rules on
 * how options and arguments combine wait until the loop is done, because arguments may follow
 * options.
 */
#include "shell/command_line.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "run/block_pipeline.h"

namespace qrfx {
namespace {

// "YYYY-MM-DD" or "MM/DD/YYYY".
std::optional<CivilDate> ParseToday(std::string_view text) {
  int a = 0, b = 0, c = 0;
  // sscanf needs a terminated string, which a string_view does not promise, hence the copy.
  std::string s(text);
  char sep1 = 0, sep2 = 0;
  // All five conversions have to succeed. The separators are read as characters so that they can
  // choose the field order: 1996-03-15 gives a=1996, b=3, c=15, while 03/15/1996 gives a=3, b=15,
  // c=1996.
  if (std::sscanf(s.c_str(), "%d%c%d%c%d", &a, &sep1, &b, &sep2, &c) != 5) return std::nullopt;
  CivilDate d;
  if (sep1 == '-' && sep2 == '-') {
    d = {a, b, c};
  } else if (sep1 == '/' && sep2 == '/') {
    d = {c, a, b};
  } else {
    // Mixed separators, as in 1996-03/15, match neither order and are refused.
    return std::nullopt;
  }
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  return d;
}

// A count of worker threads: 1 to kMaxJobs.
std::optional<int> ParseJobs(std::string_view text) {
  // At most four digits keep the sum below 10000, so the int cannot overflow before the range is
  // checked.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int jobs = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    jobs = jobs * 10 + (c - '0');
  }
  // Refusing 0 keeps it free for CommandLine::jobs, where it means that no count was given.
  if (jobs < 1 || jobs > kMaxJobs) return std::nullopt;
  return jobs;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  bool switches = true;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // The first "--" is dropped and ends the options; after it, "-b" or a second "--" is an
    // ordinary argument.
    if (switches && arg == "--") {
      switches = false;
      continue;
    }
    // An empty word or a lone "-" is too short for an option and counts as an argument.
    if (!switches || arg.size() < 2 || arg[0] != '-') {
      cl.arguments.emplace_back(arg);
      continue;
    }
    // --name=value or --name value
    std::string_view name = arg;
    std::optional<std::string> value;
    // Only long options are split, and at the first '=': "--set=OutputStyle=CSV" gives the name
    // "--set" and the value "OutputStyle=CSV". A word such as "-j=4" stays whole and ends as an
    // unknown option.
    if (std::size_t eq = arg.find('='); eq != std::string_view::npos && arg.substr(0, 2) == "--") {
      name = arg.substr(0, eq);
      value = std::string(arg.substr(eq + 1));
    }
    // An attached value wins; otherwise the next word is consumed, even if it starts with '-', and
    // moving i on keeps the loop from reading it again. On failure error is already set, so
    // callers just return cl.
    auto take_value = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 < argc) return std::string(argv[++i]);
      cl.error = "option '" + std::string(name) + "' needs a value";
      return std::nullopt;
    };
    if (name == "-h" || name == "--help") {
      cl.help = true;
    } else if (name == "-V" || name == "--version") {
      cl.version = true;
    } else if (name == "-b" || name == "--batch") {
      cl.batch = true;
    } else if (name == "--check") {
      cl.check = true;
    } else if (name == "--update") {
      // An attached value is refused so that "--update=NO" cannot be taken for a YES.
      if (value) {
        cl.error = "option '--update' takes no value";
        return cl;
      }
      cl.settings.emplace_back("Update", "YES");
    } else if (name == "--today") {
      auto v = take_value();
      if (!v) return cl;
      cl.today = ParseToday(*v);
      if (!cl.today) {
        cl.error = "'--today' takes a date such as 1996-03-15, not '" + *v + "'";
        return cl;
      }
    } else if (name == "--drive") {
      auto v = take_value();
      if (!v) return cl;
      // X=DIR or X:=DIR
      std::string spec = *v;
      std::size_t eq = spec.find('=');
      std::string letter = eq == std::string::npos ? "" : spec.substr(0, eq);
      if (letter.size() == 2 && letter[1] == ':') letter.resize(1);
      char c = letter.size() == 1 ? letter[0] : 0;
      // "C:=/dos" and "C=/dos" both leave c as 'C'. Without an '=' the letter is empty and c is 0,
      // so the letter test already refuses the text before eq + 1 is worked out from npos. The
      // last test refuses an empty directory: for "C=" eq is 1 and the size 2.
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) || eq + 1 >= spec.size()) {
        cl.error = "'--drive' takes LETTER=DIRECTORY, such as C=/home/me/dos, not '" + spec + "'";
        return cl;
      }
      cl.drives.emplace_back(c, spec.substr(eq + 1));
    } else if (name == "-j" || name == "--jobs") {
      auto v = take_value();
      if (!v) return cl;
      std::optional<int> jobs = ParseJobs(*v);
      if (!jobs) {
        cl.error = "'" + std::string(name) + "' takes a number of threads from 1 to " +
                   std::to_string(kMaxJobs) + ", not '" + *v + "'";
        return cl;
      }
      cl.jobs = *jobs;
    } else if (name == "--set") {
      auto v = take_value();
      if (!v) return cl;
      std::size_t eq = v->find('=');
      // The key must not be empty, but the value may be; a further '=' belongs to the value.
      if (eq == std::string::npos || eq == 0) {
        cl.error = "'--set' takes KEY=VALUE, such as OutputStyle=CSV, not '" + *v + "'";
        return cl;
      }
      cl.settings.emplace_back(v->substr(0, eq), v->substr(eq + 1));
    } else if (name == "--code-page") {
      auto v = take_value();
      if (!v) return cl;
      std::optional<CodePage> page = FindCodePage(*v);
      if (!page) {
        cl.error = "'--code-page' takes 437, 850 or 1252, not '" + *v + "'";
        return cl;
      }
      cl.code_page = *page;
    } else if (name == "--list-database") {
      auto v = take_value();
      if (!v) return cl;
      cl.list_database = *v;
    } else if (name == "--browse") {
      auto v = take_value();
      if (!v) return cl;
      cl.browse = *v;
    } else {
      cl.error = "unknown option '" + std::string(arg) + "'";
      return cl;
    }
  }
  // These tests form one chain, so a line that breaks several rules reports the first one.
  if (!cl.browse.empty() && !cl.arguments.empty())
    cl.error = "'--browse' takes no parameter file";
  else if (cl.arguments.size() > 2)
    cl.error = "too many arguments: give a parameter file and at most a status file";
  else if (cl.check && cl.arguments.empty() && cl.settings.empty())
    cl.error = "'--check' needs a parameter file or --set";
  return cl;
}

// The thread limit, styles and code pages are typed out here, while the parser takes its thread
// limit from kMaxJobs and finds pages with FindCodePage. A change there has to be repeated in this
// text.
std::string UsageText() {
  return "Usage: qrfx [OPTION]... PARAMFILE [STATUSFILE]\n"
         "  or:  qrfx [OPTION]... --set KEY=VALUE...\n"
         "  or:  qrfx [OPTION]...\n"
         "Convert stock prices captured from online services or kept in MetaStock\n"
         "and TeleChart 2000 databases into comma-delimited price lines, as the\n"
         "parameter file PARAMFILE describes (\".PAR\" is added when no such file exists\n"
         "and the name has no extension).\n"
         "\n"
         "With STATUSFILE, the run's result is written there as one line (\"0 No errors.\")\n"
         "and the program ends after the run.\n"
         "\n"
         "  -b, --batch              write the report to standard output, even on a\n"
         "                           terminal\n"
         "      --drive X=DIR        let the DOS drive letter X: stand for the directory\n"
         "                           DIR (every drive stands for / unless mapped)\n"
         "      --set KEY=VALUE      a parameter-file line KEY=VALUE that overrides the\n"
         "                           file (repeatable); with it PARAMFILE may be left out\n"
         "      --update             add to OutputData only the prices newer than the\n"
         "                           newest it holds for each security (Update=YES)\n"
         "      --today DATE         take DATE (YYYY-MM-DD or MM/DD/YYYY) as today\n"
         "  -j, --jobs N             convert on N threads (default: the Jobs key of the\n"
         "                           parameter file, else one per available core);\n"
         "                           1 converts on one, 64 at most\n"
         "      --list-database DIR  list the securities of a MetaStock directory\n"
         "      --browse DIR         open a MetaStock or TeleChart directory in the\n"
         "                           window's database browser\n"
         "      --code-page N        show bytes above 127 in the window as code page N\n"
         "                           (437, 850 or 1252, the default) where the terminal\n"
         "                           takes UTF-8\n"
         "      --check              read the parameter file and every file it names as a\n"
         "                           run would, report every problem, write nothing; the\n"
         "                           exit status is the one the run would end with\n"
         "  -h, --help               show this help and exit\n"
         "  -V, --version            show the version and exit\n"
         "\n"
         "Without PARAMFILE on a terminal, a window opens to choose the parameter file.\n"
         "\n"
         "Output keys (parameter file or --set): OutputStyle=CSV, GNUCASH, PORTFOLIO,\n"
         "BEANCOUNT, LEDGER, AMIBROKER, METASTOCK-ASCII, SQLITE or METASTOCK sets the\n"
         "whole shape; DateFormat=MM/DD/YY, MM/DD/YYYY, YYYY-MM-DD, YYYYMMDD, DD.MM.YYYY\n"
         "or YYYY/MM/DD; Header=YES or NO; Separator=COMMA, TAB or SEMICOLON;\n"
         "Quote=DOUBLE or NONE; LineEnd=CRLF or LF; Currency=USD; Namespace=NYSE. An\n"
         "OutputData folder or a name holding %s gives one file per security; one\n"
         "ending in .db or .sqlite is a SQLite database; with METASTOCK the folder is\n"
         "written as a MetaStock data directory.\n"
         "\n"
         "Exit status: 0 no errors, 1 an invalid parameter, 2 a file that cannot be\n"
         "processed (or a bad command line, or a status file that is not one); after a\n"
         "MetaStock file error, its number; after SIGINT, SIGTERM or SIGHUP, 130, 143\n"
         "or 129.\n"
         "\n"
         "Full documentation: man qrfx\n";
}

// QRFX_VERSION has to be a string literal, since it is joined to its neighbours by literal
// concatenation.
std::string VersionText() { return "qrfx (Tarvelle Conversion Filter) " QRFX_VERSION "\n"; }

}  // namespace qrfx
