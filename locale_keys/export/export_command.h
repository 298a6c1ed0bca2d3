// `locale_keys export` on the command line: its options and its row in main's
// table.
#ifndef LOCALE_KEYS_EXPORT_EXPORT_COMMAND_H_
#define LOCALE_KEYS_EXPORT_EXPORT_COMMAND_H_

#include "cli/command.h"

namespace locale_keys {

// The row of `export` in main's table. Declares the command and its options
// (-C, --format, -o, --no-location, LANG...) on `app`.
CLI::App* add_export_command(CLI::App* app, CommandLine* line);
// What it needs of the project: English and the translations, with every call
// site and the translations judged against the history.
ViewRequest export_needs(const CommandLine& line);
// Writes the translators' files; returns the exit status.
int run_export_command(const CommandLine& line, const ProjectView* view);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_EXPORT_EXPORT_COMMAND_H_
