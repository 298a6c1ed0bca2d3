// How complete each translation is, counted against English.
#ifndef LOCALE_KEYS_STATS_STATS_H_
#define LOCALE_KEYS_STATS_STATS_H_

#include <string>
#include <vector>

namespace locale_keys {

// The figures of one translation file. translated + missing + no_value is
// always the number of English keys.
struct TranslationStats {
  std::string path;      // as the test names it: "locales/de.txt"
  std::string language;  // the file name without ".txt"
  int translated = 0;    // English keys the file has, each entry of it with a value
  int missing = 0;       // English keys it lacks (as the test finds them)
  int no_value = 0;      // English keys it has with an entry without value
  int same_as_english = 0;  // translated keys whose value lines equal English's
  int stale = 0;            // keys it has that English lacks
  std::vector<std::string> missing_keys, no_value_keys, same_keys;  // in English order

  // translated / English keys, in percent, rounded down to a tenth; 100
  // when English has no keys.
  double percent(int english_keys) const;
};

struct ProjectStats {
  std::string english_path;
  int english_keys = 0;
  std::vector<TranslationStats> translations;  // in name order
};

// Counts the project in the working directory (its root). Returns false,
// after printing the test's findings for it on standard error, when English
// cannot be loaded as the test loads it.
bool collect_stats(ProjectStats* stats);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_STATS_STATS_H_
