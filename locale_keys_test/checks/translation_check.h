// The check of one translation without a key set of its own, its findings
// handed to the caller: what the scan pool's workers run (scan/scan_pool.h),
// each with a subset of English for what the translation has, where a set
// would cost each of them several hundred KiB.
#ifndef LOCALE_KEYS_TEST_CHECKS_TRANSLATION_CHECK_H_
#define LOCALE_KEYS_TEST_CHECKS_TRANSLATION_CHECK_H_

#include "locale_data/locale_loader.h"
#include "locale_keys_core/key_set.h"

struct check_run;

// Makes check_locale_file's findings for the translation at `path` against
// `english` and hands each to note(context, ...) in the order
// check_locale_file reports them, noting in `present` (a subset of
// `english`) the English keys the translation has. Returns 0, having noted
// some findings or none, when it cannot tell whether a set would have
// dropped keys (the translation has more headers of keys English lacks
// than a set holds beside English's): then only check_locale_file can tell.
// Of `run` only the provider is used; safe on several threads at once when
// it has none.
int check_locale_file_without_set(const check_run* run, const char* path, const key_set* english,
                                  key_subset* present, finding_note note, void* context);

#endif  // LOCALE_KEYS_TEST_CHECKS_TRANSLATION_CHECK_H_
