// Standard output as locale_keys writes it: every write is checked, and the
// first that fails keeps its reason, so that a full disk or a closed pipe
// is reported (and the exit status says so) instead of output lost without
// a word.
#ifndef LOCALE_KEYS_CLI_OUTPUT_H_
#define LOCALE_KEYS_CLI_OUTPUT_H_

namespace locale_keys {

// Puts a checked stream on descriptor 1 in place of stdout, buffered as
// stdout was (by lines on a terminal), and has a closed pipe fail a write
// instead of ending the process. Once per process, before anything is
// written to standard output.
void check_standard_output();

// Flushes standard output. Returns 0 when everything written to it reached
// the descriptor, else the errno of the first write that failed.
int finish_standard_output();

}  // namespace locale_keys

#endif  // LOCALE_KEYS_CLI_OUTPUT_H_
