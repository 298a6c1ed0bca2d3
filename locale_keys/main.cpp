// locale_keys: the findings of locale_keys_test in the forms editors, CI and
// scripts read, and the commands that need more than the test's fixed run.
//
//   locale_keys check [-C DIR] [--format=text|gnu|json|sarif]
//   locale_keys lint [-C DIR] [--format=gnu|text|json|sarif] [--strict]
//   locale_keys fix [-C DIR] [--add-missing] [--remove-unused] [--remove-stale] [--write]
//   locale_keys stats [-C DIR] [--format=text|json|html]
//   locale_keys export [-C DIR] [--format=po|xliff|xliff2] [-o DIR] [LANG...]
//   locale_keys import [-C DIR] [--write] [--include-fuzzy] FILE...
//   locale_keys lsp [-C DIR] [--verbose]
//
// Each command has its own exit statuses (see kCheckFooter and the others
// below); 2 is a usage error or a project directory that cannot be entered
// for every command.
#include <stdio.h>

#include <CLI/CLI.hpp>
#include <string>

#include "check/check.h"
#include "exit_status.h"
#include "export/export_command.h"
#include "fix/fix.h"
#include "import/import_command.h"
#include "lint/lint.h"
#include "lsp/server.h"
#include "output/writers.h"
#include "project/project_view.h"
#include "stats/stats_command.h"

#ifndef LOCALE_KEYS_VERSION
#define LOCALE_KEYS_VERSION "0"
#endif

namespace {

using namespace locale_keys;

// The end of `locale_keys --help`.
const char kMainFooter[] =
    "Run 'locale_keys <command> --help' for a command's options and exit statuses.\n"
    "Exit status 2: a usage error, for every command.";

// The end of `locale_keys check --help`.
const char kCheckFooter[] =
    "Default format: text.\n"
    "Exit status:\n"
    "  0  no error-level finding\n"
    "  1  error-level findings (also when the checks stop early)\n"
    "  2  usage error, or a -C directory that cannot be entered";

// The end of `locale_keys lint --help`.
const char kLintFooter[] =
    "Default format: gnu.\n"
    "Exit status:\n"
    "  0  no error-level finding (warnings alone give 0, unless --strict)\n"
    "  1  error-level findings, or with --strict any finding\n"
    "  2  usage error, or a -C directory that cannot be entered";

// The end of `locale_keys fix --help`.
const char kFixFooter[] =
    "Exit status:\n"
    "  0  without --write: nothing to change; with --write: the changes are made\n"
    "  1  without --write: changes shown; with --write: a write failed\n"
    "  2  refused (nothing is written), usage error, or a -C directory that\n"
    "     cannot be entered";

// The end of `locale_keys stats --help`.
const char kStatsFooter[] =
    "Default format: text.\n"
    "Exit status:\n"
    "  0  the figures are shown\n"
    "  1  no figures: English cannot be used (the reason is on standard error)\n"
    "  2  usage error, or a -C directory that cannot be entered";

// The end of `locale_keys lsp --help`.
const char kLspFooter[] =
    "Exit status:\n"
    "  0  the input ended, or exit came, after shutdown\n"
    "  1  exit came without shutdown, or the input ended first\n"
    "  2  usage error, or a -C directory that cannot be entered";

// One line for a usage error, newlines folded, with where to find help:
// `command` is the command whose options were being read, or "".
int usage_error(const std::string& what, const std::string& command = "") {
  std::string line = what;
  for (char& ch : line)
    if (ch == '\n') ch = ' ';
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::string help = command.empty() ? "locale_keys --help" : "locale_keys " + command + " --help";
  fprintf(stderr, "locale_keys: %s (see '%s')\n", line.c_str(), help.c_str());
  return kExitUsage;
}

// What a parse error of CLI11 means, in this tool's words: `command` is the
// command being read, or null.
std::string parse_error_text(const CLI::ParseError& e, const CLI::App& app,
                             const CLI::App* command) {
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    std::vector<std::string> extras = (command ? command : &app)->remaining();
    if (!extras.empty()) {
      const std::string& first = extras.front();
      return (first[0] == '-' ? "unknown option '" : "unexpected argument '") + first + "'";
    }
  }
  if (!command && dynamic_cast<const CLI::RequiredError*>(&e)) return "no command given";
  // "-C: 1 required DIR missing": an option given last, without its value.
  std::string text = e.what();
  size_t colon = text.find(": 1 required ");
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && colon != std::string::npos &&
      text.size() > 8 && text.compare(text.size() - 8, 8, " missing") == 0)
    return "option '" + text.substr(0, colon) + "' needs a value";
  return text;
}

// Checks the words before the command: only --help, -h and --version go
// there. Returns the usage error's text, or "" when they are fine.
std::string misplaced_option(int argc, char** argv, const CLI::App& app) {
  for (int i = 1; i < argc && argv[i][0] == '-'; i++) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") continue;
    std::string name = arg.compare(0, 2, "--") == 0 ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
    for (const CLI::App* command : app.get_subcommands({})) {
      const CLI::Option* option = name.size() > 1 ? command->get_option_no_throw(name) : nullptr;
      if (option && option != command->get_help_ptr())
        return "option '" + name + "' goes after the command";
    }
    return "unknown option '" + arg + "'";
  }
  return "";
}

// The options every command that reads a project shares.
struct ProjectOptions {
  std::string dir = ".";
  std::string format;
};

void add_project_options(CLI::App* command, ProjectOptions* options, const std::string& format,
                         const std::string& format_help) {
  options->format = format;
  command->add_option("-C", options->dir, "Project root (default: the working directory)")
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
  app.footer(kMainFooter);

  ProjectOptions check_options;
  CLI::App* check = app.add_subcommand(
      "check", "Run locale_keys_test's checks and print the findings in a chosen format");
  add_project_options(check, &check_options, "text",
                      "text: the test's own output; gnu: file:line:column: lines; "
                      "json: JSON Lines; sarif: a SARIF 2.1.0 log");
  check->footer(kCheckFooter);

  ProjectOptions lint_options;
  bool strict = false;
  CLI::App* lint = app.add_subcommand(
      "lint", "Run the test's checks and the checks that need values: printf conversions, "
              "stale and repeated keys, did-you-mean suggestions");
  add_project_options(lint, &lint_options, "gnu",
                      "gnu, text, json or sarif, as for check (text: the test's FAIL lines, "
                      "and FAIL or WARN lines for lint's findings)");
  lint->add_flag("--strict", strict, "Exit with status 1 on warnings too");
  lint->footer(kLintFooter);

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
                "Remove every entry of the keys the test finds unused, from English and every translation, "
                "unless the sources may still use them (quoted text, a did-you-mean)");
  fix->add_flag("--remove-stale", actions.remove_stale,
                "Remove from each translation every entry of a key English lacks");
  fix->add_flag("--write", write,
                "Make the changes (default: print them as a unified diff)");
  fix->footer(kFixFooter);

  std::string stats_dir = ".", stats_format = "text";
  CLI::App* stats = app.add_subcommand(
      "stats", "Show how complete each translation is: a table, JSON, or a report page");
  stats->add_option("-C", stats_dir, "Project root (default: the working directory)")
      ->type_name("DIR");
  stats->add_option("--format", stats_format,
                    "text: a table; json: one document; html: a self-contained page")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "json", "html"}));
  stats->footer(kStatsFooter);

  CLI::App* export_command = add_export_command(&app);
  CLI::App* import_command = add_import_command(&app);

  std::string lsp_dir;
  bool lsp_verbose = false;
  CLI::App* lsp = app.add_subcommand(
      "lsp", "Serve the language server protocol on standard input and output, for editors");
  CLI::Option* lsp_dir_option =
      lsp->add_option("-C", lsp_dir,
                      "Project root (default: the editor's root folder, else the working directory)")
          ->type_name("DIR");
  lsp->add_flag("--verbose", lsp_verbose,
                "Log each message, document change and change on disk on standard error");
  lsp->footer(kLspFooter);

  // The words before the command, and a first word that is no option, are
  // checked here: CLI11 alone would only say that a command is required.
  std::string misplaced = misplaced_option(argc, argv, app);
  if (!misplaced.empty()) return usage_error(misplaced);
  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    for (const CLI::App* command : app.get_subcommands({})) known |= command->get_name() == argv[1];
    if (!known) return usage_error(std::string("unknown command '") + argv[1] + "'");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    const CLI::App* command = nullptr;
    for (const CLI::App* sub : app.get_subcommands({}))
      if (sub->parsed()) command = sub;
    return usage_error(parse_error_text(e, app, command), command ? command->get_name() : "");
  }

  if (check->parsed()) {
    if (!enter_project(check_options.dir)) return kExitUsage;
    return run_check(*parse_format(check_options.format));
  }
  if (fix->parsed()) {
    if (!actions.add_missing && !actions.remove_unused && !actions.remove_stale)
      return usage_error("fix needs at least one of --add-missing, --remove-unused, --remove-stale",
                         "fix");
    if (!enter_project(fix_options.dir)) return kExitUsage;
    ViewRequest request;
    request.needs = fix_needs(actions);
    return run_fix(*ProjectView::build(request), actions, write);
  }
  if (stats->parsed()) {
    if (!enter_project(stats_dir)) return kExitUsage;
    return run_stats(*ProjectView::build(ViewRequest()),
                     stats_format == "json"   ? StatsFormat::kJson
                     : stats_format == "html" ? StatsFormat::kHtml
                                              : StatsFormat::kText);
  }
  if (export_command->parsed()) return run_export_command();
  if (import_command->parsed()) return run_import_command();
  if (lsp->parsed())
    return lsp::run_lsp(lsp_dir_option->count() ? std::optional<std::string>(lsp_dir) : std::nullopt,
                        lsp_verbose);
  if (lint->parsed()) {
    if (!enter_project(lint_options.dir)) return kExitUsage;
    ViewRequest request;
    request.needs = Needs::kWholeRun;
    return run_lint(*ProjectView::build(request), *parse_format(lint_options.format), strict);
  }
  return usage_error("no command given");
}
