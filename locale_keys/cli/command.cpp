#include "cli/command.h"

#include <stdio.h>
#include <string.h>

#include <CLI/CLI.hpp>
#include <sstream>

#include "base/memory.h"
#include "cli/output.h"
#include "cli/usage.h"
#include "exit_status.h"

#ifndef LOCALE_KEYS_VERSION
#define LOCALE_KEYS_VERSION "0"
#endif

namespace locale_keys {

namespace {

// The end of `locale_keys --help`.
const char kMainFooter[] =
    "Run 'locale_keys <command> --help' for a command's options and exit statuses.\n"
    "Exit status 2: a usage error, for every command.";

// Returns `status` once standard output is flushed; when something written
// to it was lost, says so and returns kExitWriteError instead.
int finished(int status) {
  if (int error = finish_standard_output()) {
    fprintf(stderr, "locale_keys: cannot write standard output: %s\n", strerror(error));
    return kExitWriteError;
  }
  return status;
}

// Runs `command`, whose options are parsed: in the project it needs, on the
// view it asks for.
int run_parsed(const Command& command, const CommandLine& line) {
  if (command.setup & kKeepFreedMemory) keep_freed_memory();
  ViewRequest request = command.needs(line);
  if (request.needs == Needs::kNothing) return command.run(line, nullptr);
  if (!enter_project(line.dir)) return kExitUsage;
  // Findings printed as the test prints them go out in large blocks, as the
  // test writes them: the view prints them as it is built.
  static char err_buffer[1 << 16];
  if (request.print_findings) setvbuf(stderr, err_buffer, _IOFBF, sizeof err_buffer);
  std::unique_ptr<ProjectView> view = ProjectView::build(request);
  // --since names no commit the history has: as a -C directory that
  // cannot be entered, nothing else is done.
  if (!view->history_error().empty()) {
    fprintf(stderr, "locale_keys: %s\n", view->history_error().c_str());
    return kExitUsage;
  }
  return command.run(line, view.get());
}

}  // namespace

const char kDirHelp[] = "Project root (default: the working directory)";

bool CommandLine::dir_given() const { return dir_option && dir_option->count() > 0; }

void add_dir_option(CLI::App* command, CommandLine* line, const char* help) {
  line->dir_option = command->add_option("-C", line->dir, help)->type_name("DIR");
}

void add_format_option(CLI::App* command, CommandLine* line, const std::vector<std::string>& names,
                       const std::string& fallback, const std::string& help) {
  line->format = fallback;
  command->add_option("--format", line->format, help)
      ->type_name("FORMAT")
      ->check(CLI::IsMember(names));
}

void add_since_option(CLI::App* command, CommandLine* line, const std::string& help) {
  command->add_option("--since", line->since, help)
      ->type_name("REF")
      ->check(CLI::Validator(
          [](std::string& ref) {
            return ref.empty() ? std::string("an empty REF names no commit") : "";
          },
          ""));
}

int run_command_line(int argc, char** argv, const std::vector<Command>& commands) {
  CLI::App app{
      "locale_keys: the checks of locale_keys_test for editors, CI, code scanning and scripts.",
      "locale_keys"};
  app.set_version_flag("--version", std::string("locale_keys ") + LOCALE_KEYS_VERSION);
  app.require_subcommand(1);
  app.fallthrough(false);
  app.footer(kMainFooter);
  std::vector<CommandLine> lines(commands.size());
  std::vector<CLI::App*> apps;
  for (size_t i = 0; i < commands.size(); i++)
    apps.push_back(commands[i].add_options(&app, &lines[i]));

  // The words before the command, and a first word that is no option, are
  // checked here: CLI11 alone would only say that a command is required.
  std::string misplaced = misplaced_option(argc, argv, app);
  if (!misplaced.empty()) return usage_error(misplaced);
  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    for (const Command& command : commands) known |= strcmp(command.name, argv[1]) == 0;
    if (!known) return usage_error(std::string("unknown command '") + argv[1] + "'");
  }
  check_standard_output();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {  // --help, --version: through the checked stream
      std::ostringstream text;
      int status = app.exit(e, text, text);
      fputs(text.str().c_str(), stdout);
      return finished(status);
    }
    const CLI::App* command = nullptr;
    for (const CLI::App* sub : app.get_subcommands({}))
      if (sub->parsed()) command = sub;
    return usage_error(parse_error_text(e, app, command), command ? command->get_name() : "");
  }
  size_t chosen = 0;
  while (chosen < commands.size() && !apps[chosen]->parsed()) chosen++;
  if (chosen == commands.size()) return usage_error("no command given");
  return finished(run_parsed(commands[chosen], lines[chosen]));
}

}  // namespace locale_keys
