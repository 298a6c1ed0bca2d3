// `locale_keys check` on the command line: its options and its row in main's
// table.
#ifndef LOCALE_KEYS_CHECK_CHECK_COMMAND_H_
#define LOCALE_KEYS_CHECK_CHECK_COMMAND_H_

#include "cli/command.h"

namespace locale_keys {

// The row of `check` in main's table: its options (-C, --format),
// the test's whole run (its findings printed as the test prints them in
// the text format), and the findings written.
CLI::App* add_check_command(CLI::App* app, CommandLine* line);
ViewRequest check_needs(const CommandLine& line);
int run_check_command(const CommandLine& line, const ProjectView* view);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_CHECK_CHECK_COMMAND_H_
