// `locale_keys lsp` on the command line: its options and its row in main's
// table.
#ifndef LOCALE_KEYS_LSP_LSP_COMMAND_H_
#define LOCALE_KEYS_LSP_LSP_COMMAND_H_

#include "cli/command.h"

namespace locale_keys {

// The row of `lsp` in main's table. Declares the command and its options (-C,
// --verbose) on `app`.
CLI::App* add_lsp_command(CLI::App* app, CommandLine* line);
// What it needs of the project: nothing: the server finds its root, and
// builds views as it works.
ViewRequest lsp_needs(const CommandLine& line);
// Serves until the client is done; returns the exit status.
int run_lsp_command(const CommandLine& line, const ProjectView* view);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_LSP_LSP_COMMAND_H_
