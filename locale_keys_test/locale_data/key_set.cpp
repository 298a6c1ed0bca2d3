/*
 * Stores keys back to back in one byte buffer and finds them through a hash index whose entries
 * lead to slots. An add looks the key up first, and that lookup also yields the bucket for the new
 * entry. A subset marks slot numbers of a set, so its marks mean nothing once that set is cleared
 * and refilled.
 */
#include "locale_keys_core/key_set.h"

#include <string.h>

namespace {

static_assert((kKeyIndexSize & (kKeyIndexSize - 1)) == 0, "index size is a power of two");

// keys_add for a key of 1 to kMaxKeyBytes bytes given as `len` bytes with
// its hash.
key_add_result add_hashed(key_set* set, const char* key, size_t len, uint32_t hash,
                          long long line) {
  if (!set || !key || len == 0 || len > (size_t)kMaxKeyBytes) return kKeyIgnored;
  int bucket;
  if (key_index::find_entry(set, key, len, hash, &bucket) != 0) return kKeyPresent;
  // Tested after the lookup, so a full set still answers kKeyPresent for a key it holds.
  if (set->count >= kMaxKeys) return kKeyDropped;
  int slot = set->count;
  char* stored = set->bytes + set->bytes_used;
  memcpy(stored, key, len);
  stored[len] = '\0';
  set->starts[slot] = set->bytes_used;
  // The added 1 counts the NUL: "a" then "bb" in an empty set start at 0 and 2 and leave
  // bytes_used at 5.
  set->bytes_used += (uint32_t)len + 1;
  set->hashes[slot] = hash;
  set->lengths[slot] = (uint8_t)len;
  set->lines[slot] = line;
  set->index[bucket] = key_index::make_entry(hash, len, set->starts[slot], slot);
  set->count++;
  return kKeyAdded;
}

}  // namespace

void keys_clear(key_set* set) {
  set->count = 0;
  set->bytes_used = 0;
  // The old key bytes can stay, since an empty index no longer leads to them.
  memset(set->index, 0, sizeof set->index);
}

int keys_contains_slot(const key_set* set, const key_set* other, int slot) {
  if (!set || !other || slot < 0 || slot >= other->count) return 0;
  // Reuses the length and hash stored in `other`, so the key is not hashed again.
  return keys_find_hashed(set, keys_at(other, slot), other->lengths[slot], other->hashes[slot]) >=
         0;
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
