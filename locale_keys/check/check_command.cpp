/*
 * Supplies the functions behind one row of the command table. The options fill a CommandLine,
 * which first shapes the view request and, once the view is built, picks the format it is reported
 * in.
 */
#include "check/check_command.h"

#include <CLI/CLI.hpp>

#include "check/check.h"

namespace locale_keys {

namespace {

// The end of `locale_keys check --help`.
const char kCheckFooter[] =
    "Default format: text.\n"
    "Exit status:\n"
    "  0  no error-level finding\n"
    "  1  error-level findings (also when the checks stop early)\n"
    "  2  usage error, or a -C directory that cannot be entered";

}  // namespace

CLI::App* add_check_command(CLI::App* app, CommandLine* line) {
  CLI::App* command = app->add_subcommand(
      "check", "Run locale_keys_test's checks and print the findings in a chosen format");
  add_dir_option(command, line);
  add_format_option(command, line, format_names(), "text",
                    "text: the test's own output; gnu: file:line:column: lines; "
                    "json: JSON Lines; sarif: a SARIF 2.1.0 log");
  command->footer(kCheckFooter);
  return command;
}

ViewRequest check_needs(const CommandLine& line) {
  ViewRequest request;
  request.needs = Needs::kWholeRun;
  // The dereference needs a format name that parses; the option starts as "text" and its check
  // rejects names outside format_names().
  request.print_findings = *parse_format(line.format) == Format::kText;
  request.documents = false;  // the findings alone, placed from the bytes that have them
  return request;
}

int run_check_command(const CommandLine& line, const ProjectView* view) {
  // The view is not null here: run_parsed passes null only for Needs::kNothing, and check_needs
  // asks for the whole run.
  return run_check(*view, *parse_format(line.format));
}

}  // namespace locale_keys
