// The figures of `stats` as a table for people, as JSON, and as a page.
#ifndef LOCALE_KEYS_STATS_STATS_REPORT_H_
#define LOCALE_KEYS_STATS_STATS_REPORT_H_

#include <string>

#include "stats/stats.h"

namespace locale_keys {

// An aligned table, one row per translation with a bar of its percent, and
// a totals row (a line that there are none instead, when there are none).
// With `unicode`, the bar is drawn with block characters; otherwise the
// whole table is plain ASCII (bytes of names that are not printable ASCII
// become '?').
std::string stats_table(const ProjectStats& stats, bool unicode);

// One JSON document: {"english": {"path", "keys"}, "translations": [{"path",
// "language", "translated", "outdated", "missing", "no_value",
// "same_as_english", "stale", "percent", "outdated_keys", "missing_keys",
// "no_value_keys", "same_as_english_keys", "stale_keys"}]}. Bytes that are
// not UTF-8 become U+FFFD.
std::string stats_json(const ProjectStats& stats);

// One self-contained HTML page (inline CSS and SVG, nothing from outside)
// that fits any window width from 320 px: a stacked bar per language,
// sorted by completeness, with a legend and the totals, and per language
// the keys that are missing, without value, outdated, same as English or
// stale.
// Every key and path is escaped; bytes that are not UTF-8 are shown as
// U+FFFD.
std::string stats_html(const ProjectStats& stats);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_STATS_STATS_REPORT_H_
