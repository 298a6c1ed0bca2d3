#include "stats/stats_command.h"

#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <map>

#include "exit_status.h"
#include "locale_keys_core/key_set.h"
#include "locale_keys_core/locale_format.h"
#include "rules/finding.h"
#include "rules/rules.h"
#include "stats/stats.h"
#include "stats/stats_report.h"

namespace locale_keys {

namespace {

// The end of `locale_keys stats --help`.
const char kStatsFooter[] =
    "Default format: text.\n"
    "Exit status:\n"
    "  0  the figures are shown\n"
    "  1  no figures: English cannot be used (the reason is on standard error)\n"
    "  2  usage error, a -C directory that cannot be entered, or a --since REF\n"
    "     that names no commit or has no merge base with HEAD";

// The formats by the names --format takes.
const std::map<std::string, StatsFormat> kStatsFormats = {
    {"text", StatsFormat::kText}, {"json", StatsFormat::kJson}, {"html", StatsFormat::kHtml}};

// Block characters only where they will show: a terminal whose locale
// says UTF-8.
bool utf8_terminal() {
  if (!isatty(STDOUT_FILENO)) return false;
  setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  bool utf8 = codeset && (strcmp(codeset, "UTF-8") == 0 || strcmp(codeset, "utf8") == 0);
  setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace

int run_stats(const ProjectView& view, StatsFormat format) {
  ProjectStats stats;
  if (!collect_stats(view, &stats)) return kExitFindings;
  if (stats.english_keys == 0) {
    // Every translation would be "complete" against nothing: say so, and
    // write no table or document that a script could take for figures.
    fprintf(stderr, "locale_keys: %s has no keys: nothing to count the translations against\n",
            stats.english_path.c_str());
    return kExitFindings;
  }
  // Keys past the test's capacity are not in English as it is read: every
  // figure would leave them out. Say so, and show none.
  for (const Finding& f : view.findings())
    if (f.rule == Rule::kTooManyKeys && f.path == kEnglishPath) {
      fprintf(stderr,
              "locale_keys: %s has more keys than the test holds (%d): the figures would leave "
              "the rest out; `locale_keys check` lists them\n",
              stats.english_path.c_str(), kMaxKeys);
      return kExitFindings;
    }
  // Why the history said nothing, for people reading the table.
  if (format == StatsFormat::kText)
    for (const std::string& note : view.history_notes()) fprintf(stderr, "%s\n", note.c_str());
  std::string out = format == StatsFormat::kJson   ? stats_json(stats)
                    : format == StatsFormat::kHtml ? stats_html(stats)
                                                   : stats_table(stats, utf8_terminal());
  fwrite(out.data(), 1, out.size(), stdout);
  return kExitOk;
}

CLI::App* add_stats_command(CLI::App* app, CommandLine* line) {
  CLI::App* command = app->add_subcommand(
      "stats", "Show how complete each translation is: a table, JSON, or a report page");
  add_dir_option(command, line);
  add_format_option(command, line, {"text", "json", "html"}, "text",
                    "text: a table; json: one document; html: a self-contained page");
  add_since_option(command, line,
                   "Count as outdated only the translations whose English changed after the "
                   "merge base of HEAD and REF, or is not committed");
  command->footer(kStatsFooter);
  return command;
}

ViewRequest stats_needs(const CommandLine& line) {
  ViewRequest request;
  request.needs = Needs::kEnglish;
  request.history = true;
  request.since = line.since;
  return request;
}

int run_stats_command(const CommandLine& line, const ProjectView* view) {
  return run_stats(*view, kStatsFormats.at(line.format));
}

}  // namespace locale_keys
