// `locale_keys fix` on the command line: its options and its row in main's
// table.
#ifndef LOCALE_KEYS_FIX_FIX_COMMAND_H_
#define LOCALE_KEYS_FIX_FIX_COMMAND_H_

#include "cli/command.h"

namespace locale_keys {

// The row of `fix` in main's table. Declares the command and its options (-C,
// the actions, --write) on `app`.
CLI::App* add_fix_command(CLI::App* app, CommandLine* line);
// What it needs of the project: English as the test loads it; the test's
// whole run with --remove-unused.
ViewRequest fix_needs(const CommandLine& line);
// Prints the diff or makes the changes; returns the exit status.
int run_fix_command(const CommandLine& line, const ProjectView* view);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_FIX_FIX_COMMAND_H_
