// locale_keys: the findings of locale_keys_test in the forms editors, CI and
// scripts read, and the commands that need more than the test's fixed run.
//
//   locale_keys check [-C DIR] [--format=text|gnu|json|sarif]
//   locale_keys lint [-C DIR] [--format=gnu|text|json|sarif] [--strict]
//   locale_keys fix [-C DIR] [--add-missing] [--remove-unused] [--remove-stale] [--write]
//   locale_keys stats [-C DIR] [--format=text|json|html]
//   locale_keys export [-C DIR] [--format=po|xliff|xliff2] [-o DIR] [LANG...]
//   locale_keys import [-C DIR] [--write] [--include-fuzzy] FILE...
//
// Exit status: 0 when there is no error-level finding, 1 when there is,
// 2 for a usage error or a project directory that cannot be entered.
#include <stdio.h>

#include <CLI/CLI.hpp>
#include <string>

#include "check/check.h"
#include "export/export_command.h"
#include "fix/fix.h"
#include "import/import_command.h"
#include "lint/lint.h"
#include "output/writers.h"
#include "project.h"
#include "stats/stats_command.h"

#ifndef LOCALE_KEYS_VERSION
#define LOCALE_KEYS_VERSION "0"
#endif

namespace {

using namespace locale_keys;

// One line for a usage error, newlines folded, with where to find help:
// `command` is the command whose options were being read, or "".
int usage_error(const std::string& what, const std::string& command = "") {
  std::string line = what;
  for (char& ch : line)
    if (ch == '\n') ch = ' ';
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::string help = command.empty() ? "locale_keys --help" : "locale_keys " + command + " --help";
  fprintf(stderr, "locale_keys: %s (see '%s')\n", line.c_str(), help.c_str());
  return kUsageError;
}

// The options every command that reads a project shares.
struct ProjectOptions {
  std::string dir = ".";
  std::string format;
};

void add_project_options(CLI::App* command, ProjectOptions* options, const std::string& format,
                         const std::string& format_help) {
  options->format = format;
  command->add_option("-C", options->dir, "Project root to check (default: the working directory)")
      ->type_name("DIR");
  command->add_option("--format", options->format, format_help)
      ->type_name("FORMAT")
      ->check(CLI::IsMember(format_names()));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "locale_keys: the checks of locale_keys_test for editors, CI, code scanning and scripts.",
      "locale_keys"};
  app.set_version_flag("--version", std::string("locale_keys ") + LOCALE_KEYS_VERSION);
  app.require_subcommand(1);
  app.fallthrough(false);
  app.footer(
      "Exit status: 0 no error-level finding, 1 error-level findings, 2 usage error.\n"
      "Run 'locale_keys <command> --help' for a command's options.");

  ProjectOptions check_options;
  CLI::App* check = app.add_subcommand(
      "check", "Run locale_keys_test's checks and print the findings in a chosen format");
  add_project_options(check, &check_options, "text",
                      "text: the test's own output (default); gnu: file:line:column: lines; "
                      "json: JSON Lines; sarif: a SARIF 2.1.0 log");

  ProjectOptions lint_options;
  bool strict = false;
  CLI::App* lint = app.add_subcommand(
      "lint", "Run the test's checks and the checks that need values: printf conversions, "
              "stale and repeated keys, did-you-mean suggestions");
  add_project_options(lint, &lint_options, "gnu",
                      "gnu (default), text, json or sarif, as for check");
  lint->add_flag("--strict", strict, "Exit with status 1 on warnings too");

  ProjectOptions fix_options;
  FixActions actions;
  bool write = false;
  CLI::App* fix = app.add_subcommand(
      "fix", "Add the English keys translations lack, remove unused and stale keys; "
             "without --write, print the changes as a unified diff");
  fix->add_option("-C", fix_options.dir, "Project root (default: the working directory)")
      ->type_name("DIR");
  fix->add_flag("--add-missing", actions.add_missing,
                "Give each translation an entry for every English key it lacks, with English's text");
  fix->add_flag("--remove-unused", actions.remove_unused,
                "Remove every entry of the keys the test finds unused, from English and every translation");
  fix->add_flag("--remove-stale", actions.remove_stale,
                "Remove from each translation every entry of a key English lacks");
  fix->add_flag("--write", write,
                "Make the changes (default: print them as a unified diff, exit 1 if there are any)");

  std::string stats_dir = ".", stats_format = "text";
  CLI::App* stats = app.add_subcommand(
      "stats", "Show how complete each translation is: a table, JSON, or a report page");
  stats->add_option("-C", stats_dir, "Project root (default: the working directory)")
      ->type_name("DIR");
  stats->add_option("--format", stats_format,
                    "text: a table (default); json: one document; html: a self-contained page")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "json", "html"}));

  CLI::App* export_command = add_export_command(&app);
  CLI::App* import_command = add_import_command(&app);

  // A first word that is no option must name a command; CLI11 alone would
  // only say that a command is required.
  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    for (const CLI::App* command : app.get_subcommands({})) known |= command->get_name() == argv[1];
    if (!known) return usage_error(std::string("unknown command '") + argv[1] + "'");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    std::string command;
    for (const CLI::App* sub : app.get_subcommands({}))
      if (sub->parsed()) command = sub->get_name();
    return usage_error(e.what(), command);
  }

  if (check->parsed()) {
    if (!enter_project(check_options.dir)) return kUsageError;
    return run_check(*parse_format(check_options.format));
  }
  if (fix->parsed()) {
    if (!actions.add_missing && !actions.remove_unused && !actions.remove_stale)
      return usage_error("fix needs at least one of --add-missing, --remove-unused, --remove-stale",
                         "fix");
    if (!enter_project(fix_options.dir)) return kUsageError;
    return run_fix(actions, write);
  }
  if (stats->parsed()) {
    if (!enter_project(stats_dir)) return kUsageError;
    return run_stats(stats_format == "json"   ? StatsFormat::kJson
                     : stats_format == "html" ? StatsFormat::kHtml
                                              : StatsFormat::kText);
  }
  if (export_command->parsed()) return run_export_command();
  if (import_command->parsed()) return run_import_command();
  if (lint->parsed()) {
    if (!enter_project(lint_options.dir)) return kUsageError;
    return run_lint(*parse_format(lint_options.format), strict);
  }
  return usage_error("no command given");
}
