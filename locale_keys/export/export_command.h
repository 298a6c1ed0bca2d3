// `locale_keys export` on the command line: its options and its row in
// main's table.
#ifndef LOCALE_KEYS_EXPORT_EXPORT_COMMAND_H_
#define LOCALE_KEYS_EXPORT_EXPORT_COMMAND_H_

#include "cli/command.h"

namespace locale_keys {

// The row of `export` in main's table: its options (-C, --format, -o,
// --no-location, LANG...), English and the translations with the call
// sites, and the files written.
CLI::App* add_export_command(CLI::App* app, CommandLine* line);
ViewRequest export_needs(const CommandLine& line);
int run_export_command(const CommandLine& line, const ProjectView* view);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_EXPORT_EXPORT_COMMAND_H_
