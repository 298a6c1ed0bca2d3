// Usage errors of locale_keys, in one style: "locale_keys: <what> (see
// 'locale_keys [command] --help')", status 2.
#ifndef LOCALE_KEYS_CLI_USAGE_H_
#define LOCALE_KEYS_CLI_USAGE_H_

#include <string>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace locale_keys {

// Prints one line for a usage error, newlines folded, with where to find
// help: `command` is the command whose options were being read, or "".
// Returns the exit status of a usage error.
int usage_error(const std::string& what, const std::string& command = "");

// What a parse error of CLI11 means, in this tool's words: `command` is the
// command being read, or null.
std::string parse_error_text(const CLI::ParseError& e, const CLI::App& app,
                             const CLI::App* command);

// Checks the words before the command: only --help, -h and --version go
// there. Returns the usage error's text, or "" when they are fine.
std::string misplaced_option(int argc, char** argv, const CLI::App& app);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_CLI_USAGE_H_
