// The fixed-capacity, insertion-ordered set of locale keys used by every check.
//
// Capacity: kMaxKeys keys of at most kMaxKeyBytes bytes each, in fixed
// storage; nothing is ever allocated. A key that does not fit is dropped,
// and keys_add says so; the caller reports it. Iteration order: keys_at(set, i)
// for slots 0 to count-1 gives the keys in the order they were first added.
// Cost: an open-addressing hash index of twice the capacity makes lookups
// and adds O(key length) on average, whatever the number of keys. Each
// index entry carries part of its key's hash, so a lookup reads key bytes
// only on a likely match; the keys lie back to back, so the ones in use
// stay in the processor's caches. Clearing costs one pass over the index
// (16 KiB).
#ifndef LOCALE_KEYS_CORE_KEY_SET_H_
#define LOCALE_KEYS_CORE_KEY_SET_H_

#include <stddef.h>
#include <stdint.h>

#include "locale_keys_core/locale_format.h"

// Buckets in the hash index: a power of two, at most half full.
const int kKeyIndexSize = 2 * kMaxKeys;

// Room for every key at its longest, with its NUL.
const int kKeyBytesTotal = kMaxKeys * (kMaxKeyBytes + 1);

struct key_set {
  int32_t count;                  // slots in use, 0 to kMaxKeys
  uint32_t bytes_used;            // bytes of `bytes` in use
  uint32_t starts[kMaxKeys];      // where the key of each slot begins in `bytes`
  uint32_t hashes[kMaxKeys];      // keys_hash of the key in each slot
  uint8_t lengths[kMaxKeys];      // bytes of the key in each slot, 1 to kMaxKeyBytes
  int64_t lines[kMaxKeys];        // where each key was first read: its header's line, or 0
  uint32_t index[kKeyIndexSize];  // per bucket: hash tag and slot + 1; 0 is empty
  char bytes[kKeyBytesTotal];     // the keys, NUL-terminated, back to back
};

// The key in slot `slot` (0 to count-1), NUL-terminated.
inline const char* keys_at(const key_set* set, int slot) { return set->bytes + set->starts[slot]; }

// A subset of one key set, kept as a flag per slot of that set. The used
// set is kept this way, as the subset of English that is in use: it can
// never hold a key English lacks, so it can never overflow, and marking a
// key that a lookup in English has found costs one store.
struct key_subset {
  uint8_t member[kMaxKeys];  // 0 for a slot not in the subset; else kInSubset and more flags
};

// Flags of a slot in a key_subset.
const uint8_t kInSubset = 1;
// For the used set: the key is passed as a literal to FormatLocaleText, so
// its texts are printf formats.
const uint8_t kUsedInFormatCall = 2;

// Empties the subset.
void subset_clear(key_subset* subset);

// Adds `key` to `subset` if `set` holds it; does nothing otherwise.
void subset_add_key(key_subset* subset, const key_set* set, const char* key);

// Empties the set. A set must be cleared (or be zero-initialised, as a
// static one is) before its first use.
void keys_clear(key_set* set);

// What keys_add did with a key.
enum key_add_result {
  kKeyAdded,    // stored in slot count-1
  kKeyPresent,  // already held; nothing changed
  kKeyDropped,  // the set is full; nothing changed
  kKeyIgnored,  // absent or empty key, or absent set; nothing changed
};

// Adds `key`, cut to kMaxKeyBytes, unless it is absent, empty, already
// present, or the set is full; `line` is kept as the key's line (0: none).
// Prints nothing: a caller that cares reports a dropped key itself.
key_add_result keys_add(key_set* set, const char* key, long long line = 0);

// Returns 1 if the set holds a key equal to `key` byte for byte, else 0.
int keys_contains(const key_set* set, const char* key);

// The hash the index uses for the `len` bytes at `key`, for keys_find_hashed:
// a caller holding a key as bytes (not NUL-terminated) looks it up with both.
uint32_t keys_hash(const char* key, size_t len);

// The slot that holds the key given as `len` bytes (no NUL needed) with its
// keys_hash, or -1 if the set lacks it.
int keys_find_hashed(const key_set* set, const char* key, size_t len, uint32_t hash);

// Returns 1 if `set` holds the key in slot `slot` of `other`, else 0; reuses
// the hash `other` keeps, so walking one set against another is cheap.
int keys_contains_slot(const key_set* set, const key_set* other, int slot);

#endif  // LOCALE_KEYS_CORE_KEY_SET_H_
