// How complete each translation is, counted against English.
#ifndef LOCALE_KEYS_STATS_STATS_H_
#define LOCALE_KEYS_STATS_STATS_H_

#include <string>
#include <vector>

#include "project/project_view.h"

namespace locale_keys {

// The figures of one translation file. Every English key is in exactly one
// of translated, same_as_english, outdated, no_value and missing, so these
// five add up to the number of English keys.
struct TranslationStats {
  std::string path;         // as the test names it: "locales/de.txt"
  std::string language;     // the file name without ".txt"
  int translated = 0;       // English keys it has with values, neither English's text nor outdated
  int same_as_english = 0;  // English keys it has, every entry with a value, with English's text
  int outdated = 0;         // English keys whose text it last changed before English's
  int no_value = 0;         // English keys it has with an entry without value
  int missing = 0;          // English keys it lacks (as the test finds them)
  int stale = 0;            // distinct keys it has that English lacks
  // The keys behind the figures: English order, then file order for stale.
  std::vector<std::string> same_keys, outdated_keys, no_value_keys, missing_keys, stale_keys;

  // translated / English keys, in percent, rounded down to a tenth.
  double percent(int english_keys) const;
};

struct ProjectStats {
  std::string english_path;
  int english_keys = 0;
  std::vector<TranslationStats> translations;  // in name order
};

// The figures of one row of a report: a translation's, or the totals.
struct Figures {
  long long translated = 0, same_as_english = 0, outdated = 0, no_value = 0, missing = 0, stale = 0;
  double percent = 0;  // translated / the English keys counted, rounded down to a tenth
};

// The figures of `t`, a translation of `stats`.
Figures figures_of(const TranslationStats& t, const ProjectStats& stats);

// The sums over all translations; the percent is of English keys times
// translations.
Figures totals_of(const ProjectStats& stats);

// `part` / `whole` in percent, rounded down to a tenth (so 99.96 is 99.9,
// and only the whole is 100); 0 when `whole` is 0.
double percent_done(long long part, long long whole);

// Counts the project of `view` (English as the test loads it, the
// translations, and the history's judgement of them). Returns false, after
// printing the test's findings for it on standard error, when English
// cannot be loaded as the test loads it.
bool collect_stats(const ProjectView& view, ProjectStats* stats);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_STATS_STATS_H_
