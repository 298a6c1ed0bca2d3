#include "export/export_command.h"

#include <CLI/CLI.hpp>
#include <map>

#include "export/export.h"

namespace locale_keys {

namespace {

ExportOptions export_options;

// The formats by the names --format takes.
const std::map<std::string, ExportFormat> kExportFormats = {
    {"po", ExportFormat::kPo}, {"xliff", ExportFormat::kXliff12}, {"xliff2", ExportFormat::kXliff20}};

}  // namespace

CLI::App* add_export_command(CLI::App* app, CommandLine* line) {
  CLI::App* command = app->add_subcommand(
      "export", "Write each translation as a file for translators' tools: gettext PO (with a "
                "template) or XLIFF 1.2 / 2.0, keyed by locale key");
  add_dir_option(command, line);
  add_format_option(command, line, {"po", "xliff", "xliff2"}, "po",
                    "po: gettext PO files and locale_keys.pot (default); xliff: XLIFF 1.2; "
                    "xliff2: XLIFF 2.0");
  command->add_option("-o", export_options.out_dir,
                      "Directory to write the files to, relative to the project root; made when "
                      "missing (default: the project root)")
      ->type_name("DIR");
  command->add_flag("--no-location", [](int64_t) { export_options.locations = false; },
                    "Leave out the call sites (#: references in PO, location notes in XLIFF)");
  command->add_option("LANG", export_options.languages,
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

ViewRequest export_needs(const CommandLine& line) {
  ViewRequest request;
  request.needs = Needs::kEnglish;
  // The call sites also tell which keys are formats; without them, the
  // test's scan does: for PO, whose messages carry the format flags (XLIFF
  // has none).
  request.call_sites = export_options.locations;
  request.format_keys_scan =
      !export_options.locations && kExportFormats.at(line.format) == ExportFormat::kPo;
  request.history = true;  // outdated translations are exported as needing review
  request.read_translations = false;  // each is read as its file is made
  request.threads = export_options.threads;
  return request;
}

int run_export_command(const CommandLine& line, const ProjectView* view) {
  ExportOptions options = export_options;
  options.format = kExportFormats.at(line.format);
  return run_export(*view, options);
}

}  // namespace locale_keys
