#include "locale_keys_core/key_set.h"

#include <string.h>

namespace {

static_assert((kKeyIndexSize & (kKeyIndexSize - 1)) == 0, "index size is a power of two");

// An index entry holds slot + 1 in its low bits and the top bits of the
// key's hash (its tag) above them; the bucket comes from the low bits.
const int kSlotBits = 12;
const uint32_t kSlotMask = (1u << kSlotBits) - 1;
static_assert(kMaxKeys <= (int)kSlotMask, "slot numbers fit an index entry");

inline uint32_t tag_of(uint32_t hash) { return hash & ~kSlotMask; }

inline uint64_t load_word(const char* p) {
  uint64_t word;
  memcpy(&word, p, 8);
  return word;
}

// Returns 1 if `stored` (NUL-terminated) holds exactly the `len` bytes at
// `key`. Eight bytes at a time, the last word overlapping the one before:
// a library call would cost more than the compare.
inline int slot_equals(const char* stored, const char* key, size_t len) {
  if (len >= 8) {
    for (size_t i = 0; i + 8 < len; i += 8) {
      if (load_word(stored + i) != load_word(key + i)) return 0;
    }
    if (load_word(stored + len - 8) != load_word(key + len - 8)) return 0;
  } else {
    for (size_t i = 0; i < len; i++) {
      if (stored[i] != key[i]) return 0;
    }
  }
  return stored[len] == '\0';
}

// Returns the bucket that holds `key`, or the empty bucket where it would go.
int find_bucket(const key_set* set, const char* key, size_t len, uint32_t hash) {
  int bucket = (int)(hash & (kKeyIndexSize - 1));
  for (;;) {
    uint32_t entry = set->index[bucket];
    if (entry == 0) return bucket;
    if ((entry & ~kSlotMask) == tag_of(hash)) {
      int slot = (int)(entry & kSlotMask) - 1;
      if (slot_equals(keys_at(set, slot), key, len)) return bucket;
    }
    bucket = (bucket + 1) & (kKeyIndexSize - 1);
  }
}

// keys_add for a key of 1 to kMaxKeyBytes bytes given as `len` bytes with
// its hash.
key_add_result add_hashed(key_set* set, const char* key, size_t len, uint32_t hash,
                          long long line) {
  if (!set || !key || len == 0 || len > (size_t)kMaxKeyBytes) return kKeyIgnored;
  int bucket = find_bucket(set, key, len, hash);
  if (set->index[bucket] != 0) return kKeyPresent;
  if (set->count >= kMaxKeys) return kKeyDropped;
  int slot = set->count;
  char* stored = set->bytes + set->bytes_used;
  memcpy(stored, key, len);
  stored[len] = '\0';
  set->starts[slot] = set->bytes_used;
  set->bytes_used += (uint32_t)len + 1;
  set->hashes[slot] = hash;
  set->lengths[slot] = (uint8_t)len;
  set->lines[slot] = line;
  set->index[bucket] = tag_of(hash) | (uint32_t)(slot + 1);
  set->count++;
  return kKeyAdded;
}

}  // namespace

void keys_clear(key_set* set) {
  set->count = 0;
  set->bytes_used = 0;
  memset(set->index, 0, sizeof set->index);
}

uint32_t keys_hash(const char* key, size_t len) {
  // Eight bytes per step, the last word overlapping the one before: keys
  // are short, and most lookups are hits.
  const uint64_t kMul = 0xff51afd7ed558ccdull;
  uint64_t h = 0x9e3779b97f4a7c15ull ^ len;
  if (len >= 8) {
    for (size_t i = 0; i + 8 < len; i += 8) {
      h = (h ^ load_word(key + i)) * kMul;
      h ^= h >> 32;
    }
    h = (h ^ load_word(key + len - 8)) * kMul;
  } else {
    uint64_t word = 0;
    for (size_t i = 0; i < len; i++) word |= (uint64_t)(unsigned char)key[i] << (8 * i);
    h = (h ^ word) * kMul;
  }
  h ^= h >> 29;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 32;
  return (uint32_t)h;
}

int keys_find_hashed(const key_set* set, const char* key, size_t len, uint32_t hash) {
  if (!set || !key || len > (size_t)kMaxKeyBytes) return -1;
  return (int)(set->index[find_bucket(set, key, len, hash)] & kSlotMask) - 1;
}

int keys_contains_slot(const key_set* set, const key_set* other, int slot) {
  if (!set || !other || slot < 0 || slot >= other->count) return 0;
  return set->index[find_bucket(set, keys_at(other, slot), other->lengths[slot],
                                other->hashes[slot])] != 0;
}

key_add_result keys_add(key_set* set, const char* key, long long line) {
  if (!key) return kKeyIgnored;
  // Cut before the duplicate test, so that two keys that agree in their
  // first kMaxKeyBytes bytes can never occupy two slots.
  size_t len = strnlen(key, kMaxKeyBytes);
  return add_hashed(set, key, len, keys_hash(key, len), line);
}

int keys_contains(const key_set* set, const char* key) {
  if (!key) return 0;
  size_t len = strlen(key);
  return keys_find_hashed(set, key, len, keys_hash(key, len)) >= 0;
}

void subset_clear(key_subset* subset) { memset(subset->member, 0, sizeof subset->member); }

void subset_add_key(key_subset* subset, const key_set* set, const char* key) {
  if (!subset || !key) return;
  size_t len = strlen(key);
  int slot = keys_find_hashed(set, key, len, keys_hash(key, len));
  if (slot >= 0) subset->member[slot] |= kInSubset;
}
