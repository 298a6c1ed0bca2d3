// The fixed-capacity, insertion-ordered set of locale keys used by every check.
//
// Capacity: kMaxKeys keys of at most kMaxKeyBytes bytes each, in fixed
// storage; nothing is ever allocated. A key that does not fit is dropped and
// reported ("FAIL too many locale keys"). Iteration order: read slots 0 to
// count-1, which hold the keys in the order they were first added.
// Cost: an open-addressing hash index of twice the capacity makes lookups
// and adds O(key length) on average, whatever the number of keys; clearing
// costs one pass over the index (8 KiB).
#ifndef LOCALE_KEYS_TEST_LOCALE_DATA_KEY_SET_H_
#define LOCALE_KEYS_TEST_LOCALE_DATA_KEY_SET_H_

#include <stddef.h>
#include <stdint.h>

// Most keys one set holds.
const int kMaxKeys = 2048;
// Most bytes in one key; longer keys are cut to this length.
const int kMaxKeyBytes = 127;

// Buckets in the hash index: a power of two, at most half full.
const int kKeyIndexSize = 2 * kMaxKeys;

struct key_set {
  char slots[kMaxKeys][kMaxKeyBytes + 1];  // NUL-terminated keys, 1 to 127 bytes
  int32_t count;                           // slots in use, 0 to kMaxKeys
  uint16_t index[kKeyIndexSize];           // slot + 1 per bucket; 0 is empty
  uint32_t hashes[kMaxKeys];               // hash of the key in each slot
};

// Empties the set. A set must be cleared (or be zero-initialised, as a
// static one is) before its first use.
void keys_clear(key_set* set);

// Adds `key`, cut to kMaxKeyBytes, unless it is absent, empty or already
// present. When the set is full, prints "FAIL too many locale keys" and
// counts a failure instead.
void keys_add(key_set* set, const char* key);

// Returns 1 if the set holds a key equal to `key` byte for byte, else 0.
int keys_contains(const key_set* set, const char* key);

// keys_contains for a key given as `len` bytes (no NUL needed).
int keys_contains_bytes(const key_set* set, const char* key, size_t len);

#endif  // LOCALE_KEYS_TEST_LOCALE_DATA_KEY_SET_H_
