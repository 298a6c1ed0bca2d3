// locale_keys_test: checks a project's locale files against each other and
// against the locale calls in its C sources. Run from the project root; no
// arguments. Findings go to standard error, one "FAIL ..." line each; the
// verdict line comes last, and the exit status is 0 (passed) or 1 (failed).
#include <stdio.h>

#include "checks/dynamic_keys.h"
#include "checks/translations.h"
#include "failures.h"
#include "locale_data/key_set.h"
#include "locale_data/locale_file.h"
#include "scan/call_scan.h"
#include "scan/source_walk.h"

// The sets live for the whole run; they are too large for the stack.
static key_set english;
static key_subset used;  // the English keys in use

int main() {
  // Findings can number in the millions; write them in large blocks. Both
  // streams are flushed when main returns.
  static char err_buffer[1 << 16];
  setvbuf(stderr, err_buffer, _IOFBF, sizeof err_buffer);

  // Stage 1: the English file is the reference for every later check.
  if (!load_locale_keys("locales/en.txt", &english)) return 1;
  subset_clear(&used);

  // Stages 2 and 3: report the literal keys in the sources that English
  // lacks, and collect those it has into the used set. Collecting prints
  // nothing, so both share one walk and one read of each file.
  const int mode = kScanReport | kScanCollect;
  scan_locale_calls_in_dir(&english, &used, "src", mode);
  scan_locale_calls_in_dir(&english, &used, "vendor/dovra/src", mode);

  // Stage 4: keys the application uses without a literal.
  add_dynamic_locale_keys(&english, &used);

  // Stage 5: English keys nothing uses.
  check_unused_english_keys(&english, &used);

  // Stage 6: every translation against English; a "locales" directory that
  // cannot be listed ends the run without a verdict.
  if (!check_translation_files(&english)) return 1;

  // Verdict.
  if (failures == 0) {
    fputs("locale key tests passed\n", stdout);
    return 0;
  }
  fprintf(stderr, "%d locale key test failure(s)\n", (int)failures);
  return 1;
}
