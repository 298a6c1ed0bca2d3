#include "test_run.h"

#include <stdio.h>

#include "checks/dynamic_keys.h"
#include "checks/translations.h"
#include "findings.h"
#include "locale_data/locale_file.h"
#include "scan/call_scan.h"
#include "scan/source_walk.h"

namespace {
// Too large for the stack.
test_run_sets sets;
}  // namespace

int run_locale_key_checks() {
  // Check 1: the English file is the reference for every later check.
  if (!load_locale_keys(kEnglishPath, &sets.english)) return 0;
  subset_clear(&sets.used);

  // Check 2: the literal keys in the sources that English lacks are
  // reported, and those it has are collected as used. Collecting reports
  // nothing, so both share one walk and one read of each file.
  const int mode = kScanReport | kScanCollect;
  for (const char* root : kSourceRoots) scan_locale_calls_in_dir(&sets.english, &sets.used, root, mode);

  // Check 3: English keys that neither a literal nor the application's
  // run-time choices use.
  add_dynamic_locale_keys(&sets.english, &sets.used);
  check_unused_english_keys(&sets.english, &sets.used);

  // Check 4: every translation against English; a "locales" directory that
  // cannot be listed ends the run without a verdict.
  return check_translation_files(&sets.english);
}

const test_run_sets* test_run_result() { return &sets; }

int print_verdict() {
  if (failures == 0) {
    fputs("locale key tests passed\n", stdout);
    return 0;
  }
  fprintf(stderr, "%d locale key test failure(s)\n", (int)failures);
  return 1;
}
