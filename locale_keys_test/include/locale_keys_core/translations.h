// The translations: listing them, and the check that each has every English
// key.
#ifndef LOCALE_KEYS_CORE_TRANSLATIONS_H_
#define LOCALE_KEYS_CORE_TRANSLATIONS_H_

#include "locale_keys_core/key_set.h"

// Receives one translation file of a listing: `name`, the entry of
// "locales" (such as "de.txt"), and `path`, "locales/<name>" as the test
// names it, with the listing's `context`.
typedef void (*translation_visitor)(const char* name, const char* path, void* context);

// Lists "locales" and calls `visit` for each translation file
// (is_translation_file_name), in the order the listing yields them.
// Returns 1 when the directory was listed, 0 when it cannot be opened.
int list_translation_files(translation_visitor visit, void* context);

struct check_run;

// Lists "locales" and runs check_locale_file on every translation file in
// listing order: its findings come in that order. Translations read from
// the disk are checked on the run's scan workers too (scan_pool_configure);
// the run's provider, when it has one, is asked for each on the run's
// thread, in listing order, just before that translation's findings.
// Returns 1 when the directory was listed; when it cannot be opened,
// reports locales-unreadable ("FAIL open locales directory") and returns 0.
int check_translation_files(check_run* run);

// Loads the translation at `path` into the run's translation set (reporting
// its open failure or entries without value) and reports missing-translation
// ("FAIL <path> missing [<key>]") for every key of the run's English set it
// lacks, in English order.
void check_locale_file(check_run* run, const char* path);

#endif  // LOCALE_KEYS_CORE_TRANSLATIONS_H_
