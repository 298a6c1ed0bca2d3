// `locale_keys import` on the command line: its options and its row in main's
// table.
#ifndef LOCALE_KEYS_IMPORT_IMPORT_COMMAND_H_
#define LOCALE_KEYS_IMPORT_IMPORT_COMMAND_H_

#include "cli/command.h"

namespace locale_keys {

// The row of `import` in main's table. Declares the command and its options
// (-C, --write, --include-fuzzy, FILE...) on `app`.
CLI::App* add_import_command(CLI::App* app, CommandLine* line);
// What it needs of the project: English and the translations, in a view it
// builds itself (Needs::kNothing here), once the reading of the files began.
ViewRequest import_needs(const CommandLine& line);
// In the -C directory: starts reading the files, builds the view, and
// prints the diff or makes the changes; returns the exit status.
int run_import_command(const CommandLine& line, const ProjectView* view);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_IMPORT_IMPORT_COMMAND_H_
