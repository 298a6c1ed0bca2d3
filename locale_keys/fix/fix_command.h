// `locale_keys fix` on the command line: its options and its row in main's
// table.
#ifndef LOCALE_KEYS_FIX_FIX_COMMAND_H_
#define LOCALE_KEYS_FIX_FIX_COMMAND_H_

#include "cli/command.h"

namespace locale_keys {

// The row of `fix` in main's table: its options (-C, the
// actions, --write), English as the test loads it (the whole run with
// --remove-unused), and the fix.
CLI::App* add_fix_command(CLI::App* app, CommandLine* line);
ViewRequest fix_needs(const CommandLine& line);
int run_fix_command(const CommandLine& line, const ProjectView* view);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_FIX_FIX_COMMAND_H_
