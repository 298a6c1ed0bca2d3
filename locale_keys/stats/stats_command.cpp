#include "stats/stats_command.h"

#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "stats/stats.h"
#include "stats/stats_report.h"

namespace locale_keys {

namespace {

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
  if (!collect_stats(view, &stats)) return 1;
  if (stats.english_keys == 0) {
    // Every translation would be "complete" against nothing: say so, and
    // write no table or document that a script could take for figures.
    fprintf(stderr, "locale_keys: %s has no keys: nothing to count the translations against\n",
            stats.english_path.c_str());
    return 1;
  }
  std::string out = format == StatsFormat::kJson   ? stats_json(stats)
                    : format == StatsFormat::kHtml ? stats_html(stats)
                                                   : stats_table(stats, utf8_terminal());
  fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace locale_keys
