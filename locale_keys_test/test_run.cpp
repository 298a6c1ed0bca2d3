#include "locale_keys_core/test_run.h"

#include "locale_keys_core/dynamic_keys.h"
#include "locale_keys_core/locale_file.h"
#include "locale_keys_core/translations.h"
#include "scan/call_scan.h"
#include "scan/scan_pool.h"

int run_locale_key_checks(check_run* run) {
  // Check 1: the English file is the reference for every later check.
  if (!load_locale_keys(run, kEnglishPath, &run->english)) return 0;
  subset_clear(&run->used);

  // Check 2: the literal keys in the sources that English lacks are
  // reported, and those it has are collected as used. Collecting reports
  // nothing, so both share one walk and one read of each file.
  const int mode = kScanReport | kScanCollect;
  for (const char* root : kSourceRoots) scan_locale_calls_in_dir(run, root, mode);

  // Check 3: English keys that neither a literal nor the application's
  // run-time choices use.
  add_dynamic_locale_keys(&run->english, &run->used);
  check_unused_english_keys(run);

  // Check 4: every translation against English; a "locales" directory that
  // cannot be listed ends the run without a verdict.
  return check_translation_files(run);
}

void collect_used_locale_keys(check_run* run) {
  subset_clear(&run->used);
  for (const char* root : kSourceRoots) scan_locale_calls_in_dir(run, root, kScanCollect);
}

void collect_format_calls(check_run* run, const int* keys, int count) {
  scan_pool_watch(run, keys, count);
  collect_used_locale_keys(run);
  scan_pool_watch(run, nullptr, 0);
}

int print_verdict_for(int32_t findings, FILE* out, FILE* err) {
  if (findings == 0) {
    fputs("locale key tests passed\n", out);
    return 0;
  }
  fprintf(err, "%d locale key test failure(s)\n", (int)findings);
  return 1;
}

int print_verdict(const check_run* run) { return print_verdict_for(run->failures, stdout, run->sink.stream); }
