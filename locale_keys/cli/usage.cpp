/*
 * Finds and words command line mistakes. run_command_line calls misplaced_option before CLI11
 * parses and parse_error_text when the parse throws, and gives the resulting text to usage_error
 * to print. Some cases are told apart by CLI11's message text, so they depend on its exact
 * wording.
 */
#include "cli/usage.h"

#include <stdio.h>

#include <CLI/CLI.hpp>
#include <vector>

#include "exit_status.h"

namespace locale_keys {

int usage_error(const std::string& what, const std::string& command) {
  std::string line = what;
  // Newlines become spaces first, so that one at the end is trimmed with the trailing spaces
  // below.
  for (char& ch : line)
    if (ch == '\n') ch = ' ';
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::string help = command.empty() ? "locale_keys --help" : "locale_keys " + command + " --help";
  fprintf(stderr, "locale_keys: %s (see '%s')\n", line.c_str(), help.c_str());
  return kExitUsage;
}

std::string parse_error_text(const CLI::ParseError& e, const CLI::App& app,
                             const CLI::App* command) {
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    std::vector<std::string> extras = (command ? command : &app)->remaining();
    if (!extras.empty()) {
      const std::string& first = extras.front();
      return (first[0] == '-' ? "unknown option '" : "unexpected argument '") + first + "'";
    }
  }
  // Once a command is being read, what is missing is something that command requires, so CLI11's
  // own text is kept.
  if (!command && dynamic_cast<const CLI::RequiredError*>(&e)) return "no command given";
  // "-C: 1 required DIR missing": an option given last, without its value.
  std::string text = e.what();
  size_t colon = text.find(": 1 required ");
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && colon != std::string::npos &&
      text.size() > 8 && text.compare(text.size() - 8, 8, " missing") == 0)
    return "option '" + text.substr(0, colon) + "' needs a value";
  // "-C: At Most 1 required but received 2": an option given twice.
  size_t at_most = text.find(": At Most 1 required but received ");
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && at_most != std::string::npos)
    return "option '" + text.substr(0, at_most) + "' given more than once";
  return text;
}

std::string misplaced_option(int argc, char** argv, const CLI::App& app) {
  for (int i = 1; i < argc && argv[i][0] == '-'; i++) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") continue;
    // Cuts off an attached value before the lookup: "--format=json" gives "--format" and "-Cdir"
    // gives "-C". A long option without '=' stays whole, since find then returns npos.
    std::string name =
        arg.compare(0, 2, "--") == 0 ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
    for (const CLI::App* command : app.get_subcommands({})) {
      // A lone "-" is too short to be an option name, so it skips the lookup and ends as unknown.
      const CLI::Option* option = name.size() > 1 ? command->get_option_no_throw(name) : nullptr;
      if (option && option != command->get_help_ptr())
        return "option '" + name + "' goes after the command";
    }
    return "unknown option '" + arg + "'";
  }
  return "";
}

}  // namespace locale_keys
