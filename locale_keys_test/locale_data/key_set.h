// The fixed-capacity, insertion-ordered set of locale keys used by every check.
//
// Capacity: kMaxKeys keys of at most kMaxKeyBytes bytes each, in fixed
// storage; nothing is ever allocated. A key that does not fit is dropped and
// reported ("FAIL too many locale keys"). Iteration order: read slots 0 to
// count-1, which hold the keys in the order they were first added.
#ifndef LOCALE_KEYS_TEST_LOCALE_DATA_KEY_SET_H_
#define LOCALE_KEYS_TEST_LOCALE_DATA_KEY_SET_H_

#include <stdint.h>

// Most keys one set holds.
const int kMaxKeys = 2048;
// Most bytes in one key; longer keys are cut to this length.
const int kMaxKeyBytes = 127;

struct key_set {
  char slots[kMaxKeys][kMaxKeyBytes + 1];  // NUL-terminated keys, 1 to 127 bytes
  int32_t count;                           // slots in use, 0 to kMaxKeys
};

// Empties the set.
void keys_clear(key_set* set);

// Adds `key`, cut to kMaxKeyBytes, unless it is absent, empty or already
// present. When the set is full, prints "FAIL too many locale keys" and
// counts a failure instead.
void keys_add(key_set* set, const char* key);

// Returns 1 if the set holds a key equal to `key` byte for byte, else 0.
int keys_contains(const key_set* set, const char* key);

#endif  // LOCALE_KEYS_TEST_LOCALE_DATA_KEY_SET_H_
