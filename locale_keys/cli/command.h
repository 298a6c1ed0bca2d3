// The commands of locale_keys as rows of one table (main.cpp), and what they
// share: the options every command that reads a project declares alike (-C,
// --format, --since), and the run of a command line: its usage errors, the project
// entered and its view built once, the command run, and its output checked
// for write errors.
#ifndef LOCALE_KEYS_CLI_COMMAND_H_
#define LOCALE_KEYS_CLI_COMMAND_H_

#include <string>
#include <vector>

#include "project/project_view.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace locale_keys {

// The values of the options that commands share, once parsed.
struct CommandLine {
  std::string dir = ".";                    // -C DIR: the project root
  const CLI::Option* dir_option = nullptr;  // -C as declared, to tell whether it was given
  std::string format;                       // --format, for the commands that have one
  std::string since;                        // --since REF, for the commands that have it; "": none

  // True when -C was given.
  bool dir_given() const;
};

// One command: a row of main's table.
struct Command {
  const char* name;
  // Declares the command on `app` with its help, footer and options: the
  // shared ones into `line` (add_dir_option, add_format_option,
  // add_since_option), its own kept by the command.
  CLI::App* (*add_options)(CLI::App* app, CommandLine* line);
  // What the command needs of the project once its options are parsed:
  // ViewRequest::needs is kNothing (it finds its own project), kEnglish, or
  // kWholeRun (the test's whole run); the rest says how the view is built.
  ViewRequest (*needs)(const CommandLine& line);
  // Runs the command on the view of the project at -C (null when it needs
  // nothing) and returns its exit status (exit_status.h).
  int (*run)(const CommandLine& line, const ProjectView* view);
  // Shared setup before the view is built (kKeepFreedMemory).
  int setup = 0;
};

// Command::setup: the process keeps the memory it frees (base/memory.h).
const int kKeepFreedMemory = 1;

// The help of -C for the commands whose root is the working directory.
extern const char kDirHelp[];

// Declares -C DIR on `command`, into line->dir.
void add_dir_option(CLI::App* command, CommandLine* line, const char* help = kDirHelp);

// Declares --format FORMAT on `command`, into line->format: one of `names`,
// `fallback` when it is not given.
void add_format_option(CLI::App* command, CommandLine* line, const std::vector<std::string>& names,
                       const std::string& fallback, const std::string& help);

// Declares --since REF on `command`, into line->since, for the commands
// that judge translations against the git history: `help` says what it
// keeps.
void add_since_option(CLI::App* command, CommandLine* line, const std::string& help);

// Runs locale_keys with the arguments `argv` and the `commands` of main's
// table: reads the command line (a usage error is one line on standard
// error and status 2), enters the project and builds the view the command
// needs, runs it, and makes sure its standard output was written (else one
// line on standard error and status 2). Returns the exit status.
int run_command_line(int argc, char** argv, const std::vector<Command>& commands);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_CLI_COMMAND_H_
