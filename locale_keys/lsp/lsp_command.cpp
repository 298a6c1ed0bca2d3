/*
 * Wires the `lsp` subcommand to the server. add_lsp_command() has to run before parsing, since it
 * registers where the options are stored; run_lsp_command() then reads the parsed line and
 * `verbose`, and returns the status run_lsp() gives. No project view is requested, and the one
 * passed in is ignored.
 */
#include "lsp/lsp_command.h"

#include <CLI/CLI.hpp>
#include <optional>

#include "lsp/server.h"

namespace locale_keys {

namespace {

// The end of `locale_keys lsp --help`.
const char kLspFooter[] =
    "Features: diagnostics (the findings of lint, as you type), completion of keys,\n"
    "hover, go to definition, references, code actions, rename of keys, and the\n"
    "entries of a locale file as its symbols. The server writes no file: edits go\n"
    "to the editor to apply.\n"
    "\n"
    "Exit status:\n"
    "  0  the input ended, or exit came, after shutdown\n"
    "  1  exit came without shutdown, or the input ended first\n"
    "  2  usage error, or a -C directory that cannot be entered";

// add_flag() binds to this variable and parsing writes it after add_lsp_command() has returned, so
// it cannot be a local there.
bool verbose = false;  // --verbose

}  // namespace

CLI::App* add_lsp_command(CLI::App* app, CommandLine* line) {
  CLI::App* command = app->add_subcommand(
      "lsp", "Serve the language server protocol on standard input and output, for editors");
  add_dir_option(command, line,
                 "Project root (default: the editor's root folder, else the working directory)");
  command->add_flag("--verbose", verbose,
                    "Log each message, document change and change on disk on standard error");
  command->footer(kLspFooter);
  return command;
}

ViewRequest lsp_needs(const CommandLine&) {
  ViewRequest request;
  request.needs = Needs::kNothing;
  return request;
}

int run_lsp_command(const CommandLine& line, const ProjectView*) {
  // nullopt keeps "no -C given" apart from a directory named on the command line.
  return lsp::run_lsp(line.dir_given() ? std::optional<std::string>(line.dir) : std::nullopt,
                      verbose);
}

}  // namespace locale_keys
