// `locale_keys check` on the command line: its options and its row in main's
// table.
#ifndef LOCALE_KEYS_CHECK_CHECK_COMMAND_H_
#define LOCALE_KEYS_CHECK_CHECK_COMMAND_H_

#include "cli/command.h"

namespace locale_keys {

// The row of `check` in main's table. Declares the command and its options
// (-C, --format) on `app`.
CLI::App* add_check_command(CLI::App* app, CommandLine* line);
// What it needs of the project: the test's whole run; in the text format its
// findings are printed as the test prints them, while the view is built.
ViewRequest check_needs(const CommandLine& line);
// Writes the findings in the chosen format; returns the exit status.
int run_check_command(const CommandLine& line, const ProjectView* view);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_CHECK_CHECK_COMMAND_H_
