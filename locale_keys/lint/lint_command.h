// `locale_keys lint` on the command line: its options and its row in main's
// table.
#ifndef LOCALE_KEYS_LINT_LINT_COMMAND_H_
#define LOCALE_KEYS_LINT_LINT_COMMAND_H_

#include "cli/command.h"

namespace locale_keys {

// The row of `lint` in main's table: its options (-C, --format,
// --strict), the test's whole run, and lint's checks on it.
CLI::App* add_lint_command(CLI::App* app, CommandLine* line);
ViewRequest lint_needs(const CommandLine& line);
int run_lint_command(const CommandLine& line, const ProjectView* view);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_LINT_LINT_COMMAND_H_
