// `locale_keys stats`: how complete each translation is; its command line.
#ifndef LOCALE_KEYS_STATS_STATS_COMMAND_H_
#define LOCALE_KEYS_STATS_STATS_COMMAND_H_

#include <string>

#include "cli/command.h"
#include "project/project_view.h"

namespace locale_keys {

// The formats stats writes.
enum class StatsFormat { kText, kJson, kHtml };

// Writes the figures of the project of `view` (English as the test loads
// it, and the history's judgement) in `format` on standard output; in text,
// the history's notes go to standard error. Returns 0; 1, with nothing on
// standard output, when English cannot be loaded (the test's findings for
// it are then on standard error) or has no keys (one line on standard error
// says so).
int run_stats(const ProjectView& view, StatsFormat format);

// The row of `stats` in main's table. Declares the command and its options
// (-C, --format, --since) on `app`.
CLI::App* add_stats_command(CLI::App* app, CommandLine* line);
// What it needs of the project: English as the test loads it, and the
// translations judged against the history.
ViewRequest stats_needs(const CommandLine& line);
// Writes the figures in the chosen format; returns the exit status.
int run_stats_command(const CommandLine& line, const ProjectView* view);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_STATS_STATS_COMMAND_H_
