// The translation check: every translation in "locales" has every English key.
#ifndef LOCALE_KEYS_TEST_CHECKS_TRANSLATIONS_H_
#define LOCALE_KEYS_TEST_CHECKS_TRANSLATIONS_H_

#include "locale_data/key_set.h"

// Returns 1 if `name` (an entry of "locales") names a translation file:
// longer than 4 bytes, ends in ".txt", and neither "en.txt" nor "index.txt".
int is_translation_file_name(const char* name);

// Lists "locales" and runs check_locale_file on every translation file in
// listing order. Returns 1 when the directory was listed; when it cannot
// be opened, prints "FAIL open locales directory" and returns 0.
int check_translation_files(const key_set* english);

// Loads the translation at `path` (reporting its open failure or entries
// without value) and prints "FAIL <path> missing [<key>]" for every English
// key it lacks, in English order.
void check_locale_file(const key_set* english, const char* path);

#endif  // LOCALE_KEYS_TEST_CHECKS_TRANSLATIONS_H_
