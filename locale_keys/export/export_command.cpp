#include "export/export_command.h"

#include <CLI/CLI.hpp>

#include "exit_status.h"
#include "export/export.h"
#include "project/project_view.h"

namespace locale_keys {

namespace {

struct {
  std::string dir = ".";
  std::string format = "po";
  ExportOptions options;
} parsed;

}  // namespace

CLI::App* add_export_command(CLI::App* app) {
  CLI::App* command = app->add_subcommand(
      "export", "Write each translation as a file for translators' tools: gettext PO (with a "
                "template) or XLIFF 1.2 / 2.0, keyed by locale key");
  command->add_option("-C", parsed.dir, "Project root (default: the working directory)")
      ->type_name("DIR");
  command->add_option("--format", parsed.format,
                      "po: gettext PO files and locale_keys.pot (default); xliff: XLIFF 1.2; "
                      "xliff2: XLIFF 2.0")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"po", "xliff", "xliff2"}));
  command->add_option("-o", parsed.options.out_dir,
                      "Directory to write the files to, made when missing (default: the project root)")
      ->type_name("DIR");
  command->add_flag("--no-location", [](int64_t) { parsed.options.locations = false; },
                    "Leave out the call sites (#: references in PO, location notes in XLIFF)");
  command->add_option("LANG", parsed.options.languages,
                      "Translations to export, by file name without .txt (default: all)");
  command->footer(
      "Default format: po.\n"
      "Exit status:\n"
      "  0  the files are written\n"
      "  1  English cannot be the source, or a file cannot be written\n"
      "  2  a language the project has no translation for, usage error, or a -C\n"
      "     directory that cannot be entered");
  return command;
}

int run_export_command() {
  if (!enter_project(parsed.dir)) return kExitUsage;
  parsed.options.format = parsed.format == "xliff"    ? ExportFormat::kXliff12
                          : parsed.format == "xliff2" ? ExportFormat::kXliff20
                                                      : ExportFormat::kPo;
  ViewRequest request;
  request.needs = export_needs();
  request.call_sites = true;
  request.threads = parsed.options.threads;
  return run_export(*ProjectView::build(request), parsed.options);
}

}  // namespace locale_keys
