// Findings as records: what every check reports, and the one function it
// reports through.
//
// A check fills a `finding` and calls report_finding with its run, which
// counts it in the run's `failures` and hands it to the run's sink
// (locale_keys_core/check_run.h). The default sink is the test's own
// printer: it writes the finding's text line to the sink's stream. A
// program that wants the findings as data (in another output format, say)
// gives its run a handler of its own.
#ifndef LOCALE_KEYS_CORE_FINDINGS_H_
#define LOCALE_KEYS_CORE_FINDINGS_H_

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// What a finding is about. The ids (rule_id) are stable: scripts and
// code-scanning dashboards key on them.
enum finding_rule {
  kRuleOpenFailed,          // "open-failed": a locale file cannot be opened
  kRuleNoValue,             // "no-value": an entry has no value line
  kRuleTooManyKeys,         // "too-many-keys": a key past the set's capacity was dropped
  kRuleMissingEnglishKey,   // "missing-english-key": a call passes a key English lacks
  kRuleUnusedKey,           // "unused-key": nothing uses an English key
  kRuleMissingTranslation,  // "missing-translation": a translation lacks an English key
  kRuleLocalesUnreadable,   // "locales-unreadable": "locales" cannot be listed
  kRuleCount
};

enum finding_severity { kSeverityError, kSeverityWarning };

// One finding. Every pointer is valid only during the handler's call.
struct finding {
  finding_rule rule;
  finding_severity severity;
  const char* path;   // the file (or directory) the finding is about, as the test names it
  long long line;     // 1-based line (in pieces, as the reader counts); 0 for a file-level finding
  long long column;   // 1-based byte column in that line; 0 where unknown
  const char* key;    // the key the finding names (key_len bytes), or NULL
  size_t key_len;
  const char* text;   // the test's own line for it, "FAIL ...\n" (text_len bytes)
  size_t text_len;
};

// The stable id of `rule`, such as "missing-english-key".
const char* rule_id(finding_rule rule);

// One run of the checks (locale_keys_core/check_run.h).
struct check_run;

// Counts `f` in the run's `failures` (which stops at INT32_MAX instead of
// wrapping, so no number of findings can turn a failed run into a passed
// one) and hands it to the run's sink.
void report_finding(check_run* run, const finding* f);

// The findings of the test's checks: each builds the test's text line and
// the record, and reports it. `key` is NUL-terminated unless a length is
// given.
void report_open_failed(check_run* run, const char* path);
void report_no_value(check_run* run, const char* path, long long line, const char* key);
void report_too_many_keys(check_run* run, const char* path, long long line, const char* key);
void report_missing_english_key(check_run* run, const char* path, long long line, long long column,
                                const char* key, size_t key_len);
void report_unused_key(check_run* run, const char* english_path, long long line, const char* key);
void report_missing_translation(check_run* run, const char* path, const char* key);
void report_locales_unreadable(check_run* run, const char* locales_dir);

#endif  // LOCALE_KEYS_CORE_FINDINGS_H_
