// locale_keys_test: checks a project's locale files against each other and
// against the locale calls in its C sources. Run from the project root; no
// arguments. Findings go to standard error, one "FAIL ..." line each; the
// verdict line comes last, and the exit status is 0 (passed) or 1 (failed).
#include <stdio.h>

#include "locale_keys_core/test_run.h"
#include "scan/scan_pool.h"

int main() {
  // Findings can number in the millions; write them in large blocks. Both
  // streams are flushed when main returns.
  static char err_buffer[1 << 16];
  setvbuf(stderr, err_buffer, _IOFBF, sizeof err_buffer);

  // The run: main's two sets (english, used), the count of findings
  // (failures) and the scan's buffers. Static, as it is too large for the
  // stack; nothing is allocated.
  static check_run run;
  static scan_pool pool;
  check_run_init(&run, &pool, stderr);
  if (!run_locale_key_checks(&run)) return 1;
  return print_verdict(&run);
}
