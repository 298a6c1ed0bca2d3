// The read of a locale file with its keys and findings handed to the
// caller: for checks that run on the scan pool's workers, which keep their
// findings for the run's thread to report later, in the run's order.
// load_locale_keys is this read into a set, with each finding reported to
// the run.
#ifndef LOCALE_KEYS_TEST_LOCALE_DATA_LOCALE_LOADER_H_
#define LOCALE_KEYS_TEST_LOCALE_DATA_LOCALE_LOADER_H_

#include "locale_keys_core/findings.h"
#include "locale_keys_core/key_set.h"

struct check_run;

// Receives one finding of the load or check of the locale file `path`: its
// rule, its line (0: none) and its key (NUL-terminated; NULL for
// open-failed), with the caller's `context`.
typedef void (*finding_note)(void* context, finding_rule rule, const char* path, long long line,
                             const char* key);

// The note that reports to the run given as `context` (a check_run*).
void report_noted_finding(void* run, finding_rule rule, const char* path, long long line,
                          const char* key);

// Takes the key of one header as the load reads it (NUL-terminated, `len`
// bytes, at most kMaxKeyBytes, not empty) with the header's line, as
// keys_add takes it into a set, and returns what keys_add would:
// kKeyDropped makes a too-many-keys finding.
typedef key_add_result (*key_taker)(void* taker, const char* key, size_t len, long long line);

// load_locale_keys with each header's key handed to take(taker, ...) in
// place of a set, and each finding to note(context, ...) in the order
// load_locale_keys reports them; of `run` only the provider is used. Reads
// of several threads at once are safe when `run` has no provider.
int read_locale_file(const check_run* run, const char* path, key_taker take, void* taker,
                     finding_note note, void* context);

#endif  // LOCALE_KEYS_TEST_LOCALE_DATA_LOCALE_LOADER_H_
