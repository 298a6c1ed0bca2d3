#include "import/import_command.h"

#include <CLI/CLI.hpp>

#include "exit_status.h"
#include "import/import.h"
#include "project/project_view.h"

namespace locale_keys {

namespace {

struct {
  std::string dir = ".";
  ImportOptions options;
} parsed;

}  // namespace

CLI::App* add_import_command(CLI::App* app) {
  CLI::App* command = app->add_subcommand(
      "import", "Apply translators' PO and XLIFF files to the translations; without --write, "
                "print the changes as a unified diff");
  command->add_option("-C", parsed.dir,
                      "Project root (default: the working directory); FILEs are relative to it")
      ->type_name("DIR");
  command->add_flag("--write", parsed.options.write,
                    "Make the changes (default: print them as a unified diff, exit 1 if there are any)");
  command->add_flag("--include-fuzzy", parsed.options.include_fuzzy,
                    "Also take texts marked fuzzy, or not yet translated or final in XLIFF");
  command->add_option("FILE", parsed.options.files, "PO or XLIFF files to import")->required();
  command->footer(
      "Exit status:\n"
      "  0  without --write: nothing to change; with --write: the changes are made\n"
      "  1  without --write: changes shown; with --write: a write failed\n"
      "  2  refused (nothing is written), usage error, or a -C directory that\n"
      "     cannot be entered");
  return command;
}

int run_import_command() {
  if (!enter_project(parsed.dir)) return kExitUsage;
  ViewRequest request;
  request.needs = import_needs();
  return run_import(*ProjectView::build(request), parsed.options);
}

}  // namespace locale_keys
