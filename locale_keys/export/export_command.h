// The `export` command's options on the command line.
#ifndef LOCALE_KEYS_EXPORT_EXPORT_COMMAND_H_
#define LOCALE_KEYS_EXPORT_EXPORT_COMMAND_H_

namespace CLI {
class App;
}

namespace locale_keys {

// Adds the `export` command and its options to `app`; the options are kept
// for run_export_command.
CLI::App* add_export_command(CLI::App* app);

// Runs the parsed `export` command; returns the exit status.
int run_export_command();

}  // namespace locale_keys

#endif  // LOCALE_KEYS_EXPORT_EXPORT_COMMAND_H_
