/*
 * Puts lint on the command line: declares its options, says what it needs of the project, and
 * hands the finished view to run_lint. The options must be declared and parsed first, as the other
 * two functions read what parsing stored in the CommandLine and in strict.
 */
#include "lint/lint_command.h"

#include <CLI/CLI.hpp>

#include "lint/lint.h"

namespace locale_keys {

namespace {

// The end of `locale_keys lint --help`.
const char kLintFooter[] =
    "Default format: gnu.\n"
    "Exit status:\n"
    "  0  no error-level finding (warnings alone give 0, unless --strict)\n"
    "  1  error-level findings, or with --strict any finding\n"
    "  2  usage error, a -C directory that cannot be entered, or a --since REF\n"
    "     that names no commit or has no merge base with HEAD";

// CLI11 keeps a reference to this and writes it while parsing, after add_lint_command has
// returned, so it cannot be a local there.
bool strict = false;  // --strict

}  // namespace

CLI::App* add_lint_command(CLI::App* app, CommandLine* line) {
  CLI::App* command = app->add_subcommand(
      "lint",
      "Run the test's checks and the checks that need values: printf conversions, "
      "stale and repeated keys, did-you-mean suggestions, outdated translations");
  add_dir_option(command, line);
  add_format_option(command, line, format_names(), "gnu",
                    "gnu, text, json or sarif, as for check (text: the test's FAIL lines, "
                    "and FAIL or WARN lines for lint's findings)");
  command->add_flag("--strict", strict, "Exit with status 1 on warnings too");
  add_since_option(command, line,
                   "Report only the outdated translations whose English changed after the merge "
                   "base of HEAD and REF, or is not committed");
  command->footer(kLintFooter);
  return command;
}

// Carries the --since value into the request; the history is asked for with or without it.
ViewRequest lint_needs(const CommandLine& line) {
  ViewRequest request;
  request.needs = Needs::kWholeRun;
  request.history = true;
  request.since = line.since;
  return request;
}

// Needs a view that is not null and a format name parse_format knows, since both are dereferenced
// unchecked; the option is declared with format_names() and defaults to gnu.
int run_lint_command(const CommandLine& line, const ProjectView* view) {
  return run_lint(*view, *parse_format(line.format), strict);
}

}  // namespace locale_keys
