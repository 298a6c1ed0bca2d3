// The test's run: every check in its fixed order, with the working directory
// as the project root, and the verdict.
#ifndef LOCALE_KEYS_CORE_TEST_RUN_H_
#define LOCALE_KEYS_CORE_TEST_RUN_H_

#include <stdint.h>
#include <stdio.h>

#include "locale_keys_core/check_run.h"

// Runs the checks in order on `run`, reporting each finding to it:
//   1. the English file: every entry has a value (into run->english);
//   2. missing keys: every literal key in a call is English (the English
//      keys used collected into run->used);
//   3. unused keys: every English key is used by a literal or is dynamic;
//   4. translations: every translation has every English key, with values.
// Returns 1 when the run got through every check; 0 when it stopped early
// because the English file could not be loaded or "locales" could not be
// listed (no verdict follows then). `run` must be fresh (check_run_init).
int run_locale_key_checks(check_run* run);

// Step 2 of the run without its reports: clears run->used and fills it with
// the English keys the sources pass as literals, each marked
// kUsedInFormatCall when a FormatLocaleText call passes it, as the run's
// scan finds them. English must be loaded into run->english; no finding is
// reported. For programs that need only which keys the sources use.
void collect_used_locale_keys(check_run* run);

// collect_used_locale_keys for a program that needs to know only whether
// the English keys at the `count` indices `keys` are passed to
// FormatLocaleText: it reads no more sources once each of them has been
// seen so. Their kUsedInFormatCall marks are then what
// collect_used_locale_keys gives; the rest of run->used may lack what the
// files left unread hold. Where one of them never is passed so, every
// file is read, and run->used is collect_used_locale_keys's.
void collect_format_calls(check_run* run, const int* keys, int count);

// Prints the verdict for `findings`: "locale key tests passed" on `out`
// when there were none, else "<n> locale key test failure(s)" on `err`.
// Returns the exit status, 0 or 1.
int print_verdict_for(int32_t findings, FILE* out, FILE* err);

// The verdict for the run's findings: on standard output when it passed,
// else on the run's stream. Returns the exit status, 0 or 1.
int print_verdict(const check_run* run);

#endif  // LOCALE_KEYS_CORE_TEST_RUN_H_
