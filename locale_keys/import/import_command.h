// The `import` command's options on the command line.
#ifndef LOCALE_KEYS_IMPORT_IMPORT_COMMAND_H_
#define LOCALE_KEYS_IMPORT_IMPORT_COMMAND_H_

namespace CLI {
class App;
}

namespace locale_keys {

// Adds the `import` command and its options to `app`; the options are kept
// for run_import_command.
CLI::App* add_import_command(CLI::App* app);

// Runs the parsed `import` command; returns the exit status.
int run_import_command();

}  // namespace locale_keys

#endif  // LOCALE_KEYS_IMPORT_IMPORT_COMMAND_H_
