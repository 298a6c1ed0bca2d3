// The process-wide count of findings, and the one way to add to it.
#ifndef LOCALE_KEYS_TEST_FAILURES_H_
#define LOCALE_KEYS_TEST_FAILURES_H_

#include <stdint.h>
#include <stdio.h>

// Number of FAIL lines printed so far; starts at 0 and only grows.
extern int32_t failures;

// Where FAIL lines are printed: standard error, unless a test harness
// points it at a stream of its own.
extern FILE* report_file;

// Adds one finding to `failures`; the count stops at INT32_MAX instead of
// wrapping, so no number of findings can turn a failed run into a passed one.
void count_failure();

#endif  // LOCALE_KEYS_TEST_FAILURES_H_
