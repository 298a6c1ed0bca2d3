#include "import/import_command.h"

#include <stdio.h>

#include <CLI/CLI.hpp>
#include <memory>

#include "exit_status.h"
#include "import/import.h"
#include "po/po_library.h"
#include "xliff/xml_library.h"

namespace locale_keys {

namespace {

ImportOptions import_options;

}  // namespace

CLI::App* add_import_command(CLI::App* app, CommandLine* line) {
  CLI::App* command = app->add_subcommand(
      "import", "Apply translators' PO and XLIFF files to the translations; without --write, "
                "print the changes as a unified diff");
  add_dir_option(command, line,
                 "Project root (default: the working directory); FILEs are relative to it");
  command->add_flag("--write", import_options.write,
                    "Make the changes (default: print them as a unified diff, exit 1 if there are any)");
  command->add_flag("--include-fuzzy", import_options.include_fuzzy,
                    "Also take texts marked fuzzy, or not yet translated or final in XLIFF");
  command->add_option("FILE", import_options.files, "PO or XLIFF files to import")->required();
  command->footer(
      "Exit status:\n"
      "  0  without --write: nothing to change; with --write: the changes are made\n"
      "  1  without --write: changes shown; with --write: a write failed\n"
      "  2  refused (nothing is written), usage error, or a -C directory that\n"
      "     cannot be entered");
  return command;
}

ViewRequest import_needs(const CommandLine&) {
  ViewRequest request;
  request.needs = Needs::kNothing;  // run_import_command builds the view
  return request;
}

int run_import_command(const CommandLine& line, const ProjectView*) {
  if (!enter_project(line.dir)) return kExitUsage;
  // The parsers' libraries are opened before the children start, which
  // then have them.
  std::string error;
  if (!load_po_library(&error) || !load_xml_library(&error)) {
    // Nothing is read or written: refused, as for a project it cannot use.
    fprintf(stderr, "locale_keys: cannot import: %s\n", error.c_str());
    return kExitRefused;
  }
  // The files are parsed on child processes while the project is read.
  FileReads reads(import_options.files, 0);
  ViewRequest request;
  request.needs = Needs::kEnglish;
  request.threads = 1;  // the children have the processors meanwhile
  request.read_translations = false;  // run_import reads those texts go to, on its threads
  std::unique_ptr<ProjectView> view = ProjectView::build(request);
  return run_import(*view, import_options, &reads);
}

}  // namespace locale_keys
