// The test's run: every check in its fixed order, with the working directory
// as the project root, and the verdict.
#ifndef LOCALE_KEYS_TEST_TEST_RUN_H_
#define LOCALE_KEYS_TEST_TEST_RUN_H_

#include "locale_data/key_set.h"
#include "locale_keys_core/locale_format.h"

// The sets one run fills; they live as long as the process.
struct test_run_sets {
  key_set english;  // the keys of the English file
  key_subset used;  // the English keys in use
};

// Runs the checks in order, reporting each finding through report_finding:
//   1. the English file: every entry has a value;
//   2. missing keys: every literal key in a call is English;
//   3. unused keys: every English key is used by a literal or is dynamic;
//   4. translations: every translation has every English key, with values.
// Returns 1 when the run got through every check; 0 when it stopped early
// because the English file could not be loaded or "locales" could not be
// listed (no verdict follows then). Runs once per process.
int run_locale_key_checks();

// The sets of the run, for a program that goes on from them.
const test_run_sets* test_run_result();

// Prints the verdict for the findings counted so far: "locale key tests
// passed" on standard output when there were none, else "<n> locale key
// test failure(s)" on standard error. Returns the exit status, 0 or 1.
int print_verdict();

#endif  // LOCALE_KEYS_TEST_TEST_RUN_H_
