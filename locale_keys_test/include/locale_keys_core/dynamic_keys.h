// The keys the application uses without a literal, and the unused-key check.
#ifndef LOCALE_KEYS_CORE_DYNAMIC_KEYS_H_
#define LOCALE_KEYS_CORE_DYNAMIC_KEYS_H_

#include "locale_keys_core/key_set.h"

// The number of dynamic keys.
const int kDynamicLocaleKeyCount = 73;

// The dynamic keys, in the order they are added: the keys the application
// builds at run time or passes through variables.
extern const char* const kDynamicLocaleKeys[kDynamicLocaleKeyCount];

// Adds to `used` (a subset of `english`) each dynamic key that `english`
// holds: the keys the application builds at run time or passes through
// variables. Keys that English lacks are left out.
void add_dynamic_locale_keys(const key_set* english, key_subset* used);

struct check_run;

// Reports unused-key ("FAIL locales/en.txt unused key [<key>]") for every
// key of the run's English set that its used set lacks, in English order.
void check_unused_english_keys(check_run* run);

#endif  // LOCALE_KEYS_CORE_DYNAMIC_KEYS_H_
