// `locale_keys lint` on the command line: its options and its row in main's
// table.
#ifndef LOCALE_KEYS_LINT_LINT_COMMAND_H_
#define LOCALE_KEYS_LINT_LINT_COMMAND_H_

#include "cli/command.h"

namespace locale_keys {

// The row of `lint` in main's table. Declares the command and its options
// (-C, --format, --strict, --since) on `app`.
CLI::App* add_lint_command(CLI::App* app, CommandLine* line);
// What it needs of the project: the test's whole run, with the documents lint
// reads the values from, and the translations judged against the history.
ViewRequest lint_needs(const CommandLine& line);
// Writes the test's findings and lint's; returns the exit status.
int run_lint_command(const CommandLine& line, const ProjectView* view);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_LINT_LINT_COMMAND_H_
