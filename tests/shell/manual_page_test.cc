// The manual page docs/qrfx.1 and the --help text against the program they
// describe: the page must render cleanly, and every parameter key and alias,
// column name, command-line switch and menu label the code knows must be in
// it. The names are read from the sources (and the services from their
// table), so a key, switch or service added to the code without a word in
// the page fails here.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "core/output_form.h"
#include "run/service_table.h"
#include "shell/command_line.h"
#include "shell/help_topics.h"
#include "test_support.h"

namespace qrfx::test {
namespace {

std::string PagePath() { return SourceDir() + "/docs/qrfx.1"; }

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; its standard output and standard error are kept apart.
ProcessResult RunShell(const std::string& command) {
  TempDir dir;
  std::string out = dir / "out", err = dir / "err";
  int status = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
  ProcessResult r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

// The page as plain text: no line breaks inside a paragraph's words, no
// overstriking for bold and underline.
std::string RenderedPage() {
  ProcessResult r = RunShell("groff -man -Tascii -rLL=2000n -P-c -P-b -P-o -P-u '" + PagePath() + "'");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// Every string literal of a source file caught by the regex's first group.
std::set<std::string> Scrape(const std::string& source_file, const std::string& pattern) {
  std::string text = ReadFile(SourceDir() + "/" + source_file);
  std::set<std::string> found;
  std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    found.insert((*it)[1].str());
  }
  return found;
}

// True when word stands in text on its own: not inside a longer name or
// switch ("Input" inside "InputData", "-b" inside "--batch").
bool HasWord(const std::string& text, const std::string& word) {
  auto part_of_name = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    bool starts = at == 0 || !part_of_name(text[at - 1]);
    std::size_t end = at + word.size();
    bool ends = end == text.size() || !part_of_name(text[end]);
    if (starts && ends) return true;
  }
  return false;
}

// The rendered text of a subsection (a heading such as "   METASTOCK" on a
// line of its own) up to the next heading; empty when there is none.
std::string Subsection(const std::string& page, const std::string& heading) {
  std::size_t at = page.find("\n   " + heading + "\n");
  if (at == std::string::npos) return "";
  std::size_t begin = at + heading.size() + 5;
  std::smatch next;
  std::string rest = page.substr(begin);
  if (std::regex_search(rest, next, std::regex("\n(   )?[^ \n]")))
    rest.resize(static_cast<std::size_t>(next.position(0)));
  return rest;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(ServiceTable, FindsServicesByNameInAnyCaseOnly) {
  for (const ServiceInfo& s : Services()) {
    std::string lower = s.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(FindService(lower), &s) << s.name;
    EXPECT_EQ(IsDatabaseService(lower), s.kind == ServiceKind::kDatabase) << s.name;
  }
  for (const char* name : {"", "METASTOCKS", "META", "TC2000", " AOL"}) {
    EXPECT_EQ(FindService(name), nullptr) << name;
    EXPECT_FALSE(IsDatabaseService(name)) << name;
  }
}

// Each row of the service table against the Help menu, its help topic and
// the manual page: a service added to the table without them, or a reader
// whose volume rule or default folder changes without a word, fails here.
TEST(ManualPage, DescribesEveryServiceAsItsTableRowSays) {
  const std::string parameters = JoinLines(HelpTopicLines(kHelpParameters));
  std::set<int> topics;
  for (const ServiceInfo& s : Services()) {
    SCOPED_TRACE(s.name);
    EXPECT_TRUE(topics.insert(s.help_topic).second) << "a second service with topic " << s.help_topic;
    EXPECT_GT(s.help_topic, kHelpParameters) << "a service's topic takes an id of the program's own";
    bool in_menu = false;
    for (const HelpItem& item : HelpMenuItems())
      in_menu = in_menu || (item.id == s.help_topic && std::string(item.label) == s.help_label);
    EXPECT_TRUE(in_menu) << s.help_label;
    const std::string topic = JoinLines(HelpTopicLines(s.help_topic));
    EXPECT_FALSE(topic.empty());
    EXPECT_TRUE(HasWord(parameters, s.name)) << "the Parameters topic's Service line";
    if (s.default_folder != nullptr) {
      EXPECT_NE(topic.find("If ServiceDir not specified in Parameter file, " + std::string(s.default_folder) +
                           " used."),
                std::string::npos)
          << topic;
    }
  }
  // Every Help item after the program's own topics is a service's.
  for (const HelpItem& item : HelpMenuItems()) {
    if (item.id == kHelpDescription || item.id == kHelpOperation || item.id == kHelpParameters) continue;
    EXPECT_TRUE(topics.count(item.id)) << item.label;
  }

  if (!HaveTool("groff")) QRFX_SKIP_OR_FAIL("groff is not installed (scripts/install-deps.sh installs it)");
  const std::string page = RenderedPage();
  ASSERT_FALSE(Subsection(page, "METASTOCK").empty()) << "the page's subsections are not found";
  for (const ServiceInfo& s : Services()) {
    SCOPED_TRACE(s.name);
    const std::string section = Subsection(page, s.name);
    ASSERT_FALSE(section.empty()) << "no subsection of SERVICES";
    // A database is found by ServiceDir, a text service reads DnldData.
    EXPECT_TRUE(HasWord(section, s.kind == ServiceKind::kDatabase ? "ServiceDir" : "DnldData")) << section;
    if (s.volume_divisor == 1) {
      EXPECT_TRUE(std::regex_search(section, std::regex("not divided|as stored|no volume"))) << section;
    } else {
      EXPECT_NE(section.find("divided by " + std::to_string(s.volume_divisor)), std::string::npos) << section;
    }
    if (s.default_folder != nullptr) {
      EXPECT_NE(page.find(s.default_folder), std::string::npos);
    }
  }
}

TEST(ManualPage, RendersWithoutWarnings) {
  if (!HaveTool("groff")) QRFX_SKIP_OR_FAIL("groff is not installed (scripts/install-deps.sh installs it)");
  ProcessResult r = RunShell("groff -man -Tutf8 -ww -z '" + PagePath() + "'");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  if (HaveTool("man")) {
    // man adds its own preprocessing and the terminal's width.
    ProcessResult m = RunShell("MANWIDTH=80 man --warnings -l -Tutf8 '" + PagePath() + "'");
    EXPECT_EQ(m.exit_code, 0);
    EXPECT_EQ(m.err, "");
    EXPECT_NE(m.out.find("qrfx"), std::string::npos);
  }
}

// A line written twice in a row shows twice on the page ("BegDate BegDate").
TEST(ManualPage, NoLineRepeatsTheOneBeforeIt) {
  std::string page = ReadFile(PagePath());
  std::string previous;
  int number = 0;
  for (std::size_t from = 0; from < page.size();) {
    std::size_t nl = page.find('\n', from);
    if (nl == std::string::npos) nl = page.size();
    std::string line = page.substr(from, nl - from);
    ++number;
    if (!line.empty()) {
      EXPECT_NE(line, previous) << "line " << number << " repeats the line before it";
    }
    previous = line;
    from = nl + 1;
  }
}

TEST(ManualPage, NamesEveryParameterKeyAliasAndColumn) {
  if (!HaveTool("groff")) QRFX_SKIP_OR_FAIL("groff is not installed (scripts/install-deps.sh installs it)");
  std::set<std::string> keys = Scrape("core/parameter_file.cc", R"re(is\("([A-Za-z]+)"\))re");
  std::set<std::string> columns =
      Scrape("core/parameter_file.cc", R"re(\{"([A-Za-z]+)",\s*k[A-Za-z]+Column\})re");
  // The scrape itself must have worked.
  ASSERT_TRUE(keys.count("DnldData") && keys.count("Downloaded") && keys.count("VolumeDiv"));
  ASSERT_TRUE(columns.count("Symbol") && columns.count("Vol"));
  std::string page = RenderedPage();
  for (const auto& key : keys) EXPECT_TRUE(HasWord(page, key)) << "parameter key " << key;
  for (const auto& column : columns) EXPECT_TRUE(HasWord(page, column)) << "column " << column;
}

TEST(ManualPage, NamesEveryOutputStyleAndDateFormat) {
  std::set<std::string> formats = Scrape("core/output_form.cc", R"re(\{"([A-Z/.-]+)", k[A-Za-z0-9]+\})re");
  ASSERT_TRUE(formats.count("MM/DD/YY") && formats.count("DD.MM.YYYY"));
  std::string help = UsageText();
  for (std::string_view style : OutputStyleNames()) EXPECT_TRUE(HasWord(help, std::string(style))) << style;
  for (const auto& format : formats) EXPECT_NE(help.find(format), std::string::npos) << format;
  if (!HaveTool("groff")) QRFX_SKIP_OR_FAIL("groff is not installed (scripts/install-deps.sh installs it)");
  std::string page = RenderedPage();
  for (std::string_view style : OutputStyleNames()) EXPECT_TRUE(HasWord(page, std::string(style))) << style;
  for (const auto& format : formats) EXPECT_NE(page.find(format), std::string::npos) << format;
}

TEST(ManualPage, NamesEverySwitchAsDoesTheHelp) {
  std::set<std::string> switches = Scrape("shell/command_line.cc", R"re(name == "(-[-A-Za-z]+)")re");
  ASSERT_TRUE(switches.count("-b") && switches.count("--drive") && switches.count("--list-database"));
  std::string help = UsageText();
  for (const auto& s : switches) EXPECT_TRUE(HasWord(help, s)) << "--help lacks " << s;
  EXPECT_EQ(help.rfind("Usage: qrfx [OPTION]... PARAMFILE [STATUSFILE]\n", 0), 0u) << help;
  for (std::size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    EXPECT_LE(end - start, 79u) << "--help line too wide: " << help.substr(start, end - start);
  }

  if (!HaveTool("groff")) QRFX_SKIP_OR_FAIL("groff is not installed (scripts/install-deps.sh installs it)");
  std::string page = RenderedPage();
  for (const auto& s : switches) EXPECT_TRUE(HasWord(page, s)) << "manual page lacks " << s;
}

TEST(ManualPage, DescribesServicesWindowAndResults) {
  if (!HaveTool("groff")) QRFX_SKIP_OR_FAIL("groff is not installed (scripts/install-deps.sh installs it)");
  std::string page = RenderedPage();
  // Menu labels of the shell and the window, without the & that marks the
  // underlined letter.
  std::set<std::string> labels;
  for (const char* file : {"shell/start_shell.cc", "console/menu_table.cc"}) {
    for (std::string label : Scrape(file, R"re("([A-Za-z .]*&[A-Za-z][A-Za-z .]*)")re")) {
      label.erase(label.find('&'), 1);
      labels.insert(label);
    }
  }
  ASSERT_TRUE(labels.count("Parameter File") && labels.count("Save Buffer..."));
  for (const auto& label : labels) EXPECT_TRUE(HasWord(page, label)) << "menu item " << label;

  const char* const wanted[] = {
      // sections
      "SYNOPSIS", "OPTIONS", "PARAMETER FILE", "OUTPUT", "SERVICES", "INTERACTIVE WINDOW", "STATUS FILE",
      "EXIT STATUS", "EXAMPLES",
      // services, as the parameter file names them
      "COMPUSERVE", "PRODIGY", "AOL", "GENIE", "DELPHI", "METASTOCK", "TELECHART",
      // the window's keys and help topics
      "F10", "Alt", "Enter", "Esc", "PgUp", "PgDn", "About...", "Description", "Operation", "Parameters",
      "CompuServe", "Prodigy", "Telechart", "Metastock", "Delphi", "GEnie",
      // status lines and messages
      "0 No errors.",
      "1 Invalid/Undefined Parameter:", "2 Can't Process File:", "Error in File:", "Conversion complete."};
  for (const char* w : wanted) EXPECT_NE(page.find(w), std::string::npos) << w;
}

}  // namespace
}  // namespace qrfx::test
