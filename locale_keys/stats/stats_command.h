// `locale_keys stats`: how complete each translation is.
#ifndef LOCALE_KEYS_STATS_STATS_COMMAND_H_
#define LOCALE_KEYS_STATS_STATS_COMMAND_H_

#include <string>

#include "project/project_view.h"

namespace locale_keys {

// The formats stats writes.
enum class StatsFormat { kText, kJson, kHtml };

// Writes the figures of the project of `view` (English as the test loads
// it) in `format` on standard output. Returns 0; 1, with nothing on
// standard output, when English cannot be loaded (the test's findings for
// it are then on standard error) or has no keys (one line on standard error
// says so).
int run_stats(const ProjectView& view, StatsFormat format);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_STATS_STATS_COMMAND_H_
