// The fixed-capacity, insertion-ordered set of locale keys used by every check.
//
// Capacity: kMaxKeys keys of at most kMaxKeyBytes bytes each, in fixed
// storage; nothing is ever allocated. A key that does not fit is dropped,
// and keys_add says so; the caller reports it. Iteration order: keys_at(set, i)
// for slots 0 to count-1 gives the keys in the order they were first added.
// Cost: an open-addressing hash index of four times the capacity makes
// lookups and adds O(key length) on average, whatever the number of keys. Each
// index entry carries part of its key's hash, its length, its slot and
// where its bytes lie, so a lookup reads one index entry and, on a likely
// match, the key's bytes: no other table stands between them. The keys lie
// back to back, so the ones in use stay in the processor's caches. The
// lookup is inline: the scan of the sources runs it once per call it finds.
// Clearing costs one pass over the index (64 KiB).
#ifndef LOCALE_KEYS_CORE_KEY_SET_H_
#define LOCALE_KEYS_CORE_KEY_SET_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "locale_keys_core/locale_format.h"

// Buckets in the hash index: a power of two, at most a quarter full, so
// that nearly every key sits in its own bucket or the next.
const int kKeyIndexSize = 4 * kMaxKeys;

// Room for every key at its longest, with its NUL.
const int kKeyBytesTotal = kMaxKeys * (kMaxKeyBytes + 1);

struct key_set {
  int32_t count;                  // slots in use, 0 to kMaxKeys
  uint32_t bytes_used;            // bytes of `bytes` in use
  uint32_t starts[kMaxKeys];      // where the key of each slot begins in `bytes`
  uint32_t hashes[kMaxKeys];      // keys_hash of the key in each slot
  uint8_t lengths[kMaxKeys];      // bytes of the key in each slot, 1 to kMaxKeyBytes
  int64_t lines[kMaxKeys];        // where each key was first read: its header's line, or 0
  uint64_t index[kKeyIndexSize];  // per bucket: tag, length, start and slot + 1; 0 is empty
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
inline uint32_t keys_hash(const char* key, size_t len);

// The slot that holds the key given as `len` bytes (no NUL needed) with its
// keys_hash, or -1 if the set lacks it.
inline int keys_find_hashed(const key_set* set, const char* key, size_t len, uint32_t hash);

// The slot that holds the key given as `len` bytes (no NUL needed), or -1
// if the set lacks it, as keys_find_hashed finds it; slot `hint` is tried
// first, by its bytes alone. A file that lists its keys in the set's order
// finds each at the slot after the last one's, without a hash or a read of
// the index.
inline int keys_find_from_hint(const key_set* set, const char* key, size_t len, int hint);

// Returns 1 if `set` holds the key in slot `slot` of `other`, else 0; reuses
// the hash `other` keeps, so walking one set against another is cheap.
int keys_contains_slot(const key_set* set, const key_set* other, int slot);

// The inline lookup, and the layout of an index entry it shares with
// key_set.cpp.
namespace key_index {

// An entry, from its low bits: slot + 1 (12 bits), the key's start in
// `bytes` (18 bits), its length (7 bits), and above them the hash bits the
// bucket number does not use (its tag, 19 bits). An entry matches a key
// when its top bits equal the key's tag and length.
const int kSlotBits = 12;
const int kStartBits = 18;
const int kLengthShift = kSlotBits + kStartBits;
const int kBucketBits = 13;
static_assert((1 << kBucketBits) == kKeyIndexSize, "the bucket comes from the low hash bits");
static_assert(kMaxKeys < (1 << kSlotBits), "slot numbers fit an entry");
static_assert(kKeyBytesTotal <= (1 << kStartBits), "starts fit an entry");
static_assert(kMaxKeyBytes < 128, "lengths fit 7 bits");

// What the top bits of a matching entry hold, shifted down by kLengthShift.
inline uint64_t match_bits(uint32_t hash, size_t len) {
  return (uint64_t)(hash >> kBucketBits) << 7 | (uint64_t)len;
}

// The entry of a key at `start` in slot `slot`.
inline uint64_t make_entry(uint32_t hash, size_t len, uint32_t start, int slot) {
  return match_bits(hash, len) << kLengthShift | (uint64_t)start << kSlotBits |
         (uint64_t)(slot + 1);
}

inline uint64_t load_word(const char* p) {
  uint64_t word;
  memcpy(&word, p, 8);
  return word;
}

inline uint32_t load_half(const char* p) {
  uint32_t half;
  memcpy(&half, p, 4);
  return half;
}

// The 128-bit product of a and b, its halves folded together.
inline uint64_t fold_multiply(uint64_t a, uint64_t b) {
  unsigned __int128 product = (unsigned __int128)a * b;
  return (uint64_t)product ^ (uint64_t)(product >> 64);
}

// Returns 1 if the `len` bytes (1 to kMaxKeyBytes) at `a` and `b` are equal.
// Two or four loads from each side that overlap as the length needs, with a
// loop only past 32 bytes: a library call would cost more than the compare.
inline int same_key_bytes(const char* a, const char* b, size_t len) {
  if (len > 16 && len <= 32)
    return ((load_word(a) ^ load_word(b)) | (load_word(a + 8) ^ load_word(b + 8)) |
            (load_word(a + len - 16) ^ load_word(b + len - 16)) |
            (load_word(a + len - 8) ^ load_word(b + len - 8))) == 0;
  if (len > 16) {
    uint64_t diff = (load_word(a + len - 16) ^ load_word(b + len - 16)) |
                    (load_word(a + len - 8) ^ load_word(b + len - 8));
    for (size_t i = 0; i + 16 < len; i += 16)
      diff |= (load_word(a + i) ^ load_word(b + i)) | (load_word(a + i + 8) ^ load_word(b + i + 8));
    return diff == 0;
  }
  if (len >= 8)
    return ((load_word(a) ^ load_word(b)) | (load_word(a + len - 8) ^ load_word(b + len - 8))) == 0;
  if (len >= 4)
    return ((load_half(a) ^ load_half(b)) | (load_half(a + len - 4) ^ load_half(b + len - 4))) == 0;
  for (size_t i = 0; i < len; i++)
    if (a[i] != b[i]) return 0;
  return 1;
}

// The index entry that holds the key, or 0; `bucket` is left at that
// entry, or at the empty one where the key would go.
inline uint64_t find_entry(const key_set* set, const char* key, size_t len, uint32_t hash,
                           int* bucket) {
  const uint64_t want = match_bits(hash, len);
  int b = (int)(hash & (kKeyIndexSize - 1));
  // Nearly every key sits in its own bucket or the next: those two first,
  // out of the loop, choosing between them without a branch.
  const int b1 = (b + 1) & (kKeyIndexSize - 1);
  const uint64_t e0 = set->index[b], e1 = set->index[b1];
  const int second = (e0 >> kLengthShift) != want;
  const uint64_t e = second ? e1 : e0;
  if (__builtin_expect((e >> kLengthShift) == want, 1) &&
      same_key_bytes(set->bytes + ((e >> kSlotBits) & ((1u << kStartBits) - 1)), key, len)) {
    *bucket = second ? b1 : b;
    return e;
  }
  for (;;) {
    uint64_t entry = set->index[b];
    if (entry == 0) break;
    if ((entry >> kLengthShift) == want &&
        same_key_bytes(set->bytes + ((entry >> kSlotBits) & ((1u << kStartBits) - 1)), key, len))
      break;
    b = (b + 1) & (kKeyIndexSize - 1);
  }
  *bucket = b;
  return set->index[b];
}

}  // namespace key_index

inline uint32_t keys_hash(const char* key, size_t len) {
  using key_index::fold_multiply;
  using key_index::load_half;
  using key_index::load_word;
  // Whole words, the last ones overlapping the ones before, folded in by
  // wide multiplies. Keys of up to 32 bytes, the common ones, take at most
  // two multiplies side by side; longer keys chain one per 16 bytes.
  const uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull,
                 k2 = 0x8ebc6af09c88c6e3ull, k3 = 0x589965cc75374cc3ull;
  const uint64_t seed = k0 ^ (uint64_t)len;
  uint64_t h;
  if (len > 32) {
    uint64_t acc = seed;
    for (size_t i = 0; i + 16 < len; i += 16)
      acc = fold_multiply(load_word(key + i) ^ k1, load_word(key + i + 8) ^ acc);
    h = fold_multiply(load_word(key + len - 16) ^ k3, load_word(key + len - 8) ^ acc);
  } else if (len > 16) {
    h = fold_multiply(load_word(key) ^ k1, load_word(key + 8) ^ k2) ^
        fold_multiply(load_word(key + len - 16) ^ k3, load_word(key + len - 8) ^ seed);
  } else if (len >= 8) {
    h = fold_multiply(load_word(key) ^ k1, load_word(key + len - 8) ^ seed);
  } else if (len >= 4) {
    h = fold_multiply(load_half(key) ^ k1, load_half(key + len - 4) ^ seed);
  } else {
    uint64_t bytes = len == 0 ? 0
                              : (uint64_t)(unsigned char)key[0] << 16 |
                                    (uint64_t)(unsigned char)key[len >> 1] << 8 |
                                    (unsigned char)key[len - 1];
    h = fold_multiply(bytes ^ k1, seed);
  }
  return (uint32_t)h ^ (uint32_t)(h >> 32);
}

inline int keys_find_hashed(const key_set* set, const char* key, size_t len, uint32_t hash) {
  if (!set || !key || len == 0 || len > (size_t)kMaxKeyBytes) return -1;
  int bucket;
  return (int)(key_index::find_entry(set, key, len, hash, &bucket) &
               ((1u << key_index::kSlotBits) - 1)) - 1;
}

inline int keys_find_from_hint(const key_set* set, const char* key, size_t len, int hint) {
  if (!set || !key || len == 0 || len > (size_t)kMaxKeyBytes) return -1;
  // Keys are unique: equal bytes at the hinted slot are the lookup's answer.
  if (hint >= 0 && hint < set->count && set->lengths[hint] == len &&
      key_index::same_key_bytes(keys_at(set, hint), key, len))
    return hint;
  return keys_find_hashed(set, key, len, keys_hash(key, len));
}

#endif  // LOCALE_KEYS_CORE_KEY_SET_H_
