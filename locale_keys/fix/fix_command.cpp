/*
 * Turns the command line of `fix` into a set of actions and a write flag, and hands both to
 * run_fix. Option parsing fills the file-wide `parsed`; fix_needs then reads it to choose how much
 * of the project to load, and run_fix_command reads it again to do the work.
 */
#include "fix/fix_command.h"

#include <CLI/CLI.hpp>

#include "fix/fix.h"

namespace locale_keys {

namespace {

// The end of `locale_keys fix --help`.
const char kFixFooter[] =
    "Exit status:\n"
    "  0  without --write: nothing to change; with --write: the changes are made\n"
    "  1  without --write: changes shown; with --write: a write failed\n"
    "  2  refused (nothing is written), usage error, or a -C directory that\n"
    "     cannot be entered";

// Has static storage because CLI11 keeps references to these members and writes them during
// parsing, after add_fix_command has returned.
struct {
  FixActions actions;
  bool write = false;
} parsed;

}  // namespace

CLI::App* add_fix_command(CLI::App* app, CommandLine* line) {
  CLI::App* command =
      app->add_subcommand("fix",
                          "Add the English keys translations lack, remove unused and stale keys; "
                          "without --write, print the changes as a unified diff");
  add_dir_option(command, line);
  command->add_flag(
      "--add-missing", parsed.actions.add_missing,
      "Give each translation an entry for every English key it lacks, with English's text");
  command->add_flag(
      "--remove-unused", parsed.actions.remove_unused,
      "Remove every entry of the keys the test finds unused, from English and every translation, "
      "unless the sources may still use them (quoted text, a did-you-mean)");
  command->add_flag("--remove-stale", parsed.actions.remove_stale,
                    "Remove from each translation every entry of a key English lacks");
  command->add_flag("--write", parsed.write,
                    "Make the changes (default: print them as a unified diff)");
  command->footer(kFixFooter);
  // A usage error, found once the options are read.
  command->callback([] {
    // --write alone still fails here, since it picks no action; any one of the three is enough,
    // and they can be combined.
    const FixActions& a = parsed.actions;
    if (!a.add_missing && !a.remove_unused && !a.remove_stale)
      throw CLI::ValidationError(
          "fix needs at least one of --add-missing, --remove-unused, --remove-stale");
  });
  return command;
}

// Must run after parsing, or it would not yet see --remove-unused.
ViewRequest fix_needs(const CommandLine&) {
  ViewRequest request;
  // Only the unused keys need the whole run, with its scan of the sources.
  request.needs = parsed.actions.remove_unused ? Needs::kWholeRun : Needs::kEnglish;
  return request;
}

// `view` must not be null. With --remove-unused it must hold the whole run, because run_fix takes
// the unused keys from its findings.
int run_fix_command(const CommandLine&, const ProjectView* view) {
  return run_fix(*view, parsed.actions, parsed.write);
}

}  // namespace locale_keys
