// The exit statuses of locale_keys, named once for every command. Each
// command's --help lists the ones it gives.
#ifndef LOCALE_KEYS_EXIT_STATUS_H_
#define LOCALE_KEYS_EXIT_STATUS_H_

namespace locale_keys {

// Done: no error-level finding, nothing to change, or the changes made.
constexpr int kExitOk = 0;
// Error-level findings (check, lint), or changes shown by a dry run (fix,
// import), or no figures (stats).
constexpr int kExitFindings = 1;
// A file could not be written (fix --write, import --write, export).
constexpr int kExitFailed = 1;
// A usage error, or a project directory that cannot be entered.
constexpr int kExitUsage = 2;
// Refused: nothing is written (fix, import), or a language the project lacks (export).
constexpr int kExitRefused = 2;
// Standard output, or another file the command writes as its output,
// could not be written (a full disk, a closed pipe).
constexpr int kExitWriteError = 2;

}  // namespace locale_keys

#endif  // LOCALE_KEYS_EXIT_STATUS_H_
