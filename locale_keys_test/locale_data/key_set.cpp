#include "locale_data/key_set.h"

#include <stdio.h>
#include <string.h>

#include "failures.h"

namespace {

static_assert((kKeyIndexSize & (kKeyIndexSize - 1)) == 0, "index size is a power of two");
static_assert(kMaxKeys < 65535, "slot numbers fit the index entries");

// FNV-1a: simple, and good enough for short text keys.
uint32_t hash_key(const char* key, size_t len) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < len; i++) {
    h ^= (unsigned char)key[i];
    h *= 16777619u;
  }
  return h;
}

// Returns the bucket that holds `key`, or the empty bucket where it would go.
int find_bucket(const key_set* set, const char* key, size_t len, uint32_t hash) {
  int bucket = (int)(hash & (kKeyIndexSize - 1));
  for (;;) {
    int entry = set->index[bucket];
    if (entry == 0) return bucket;
    int slot = entry - 1;
    if (set->hashes[slot] == hash && memcmp(set->slots[slot], key, len) == 0 &&
        set->slots[slot][len] == '\0')
      return bucket;
    bucket = (bucket + 1) & (kKeyIndexSize - 1);
  }
}

}  // namespace

void keys_clear(key_set* set) {
  set->count = 0;
  memset(set->index, 0, sizeof set->index);
}

void keys_add(key_set* set, const char* key) {
  if (!set || !key || !key[0]) return;
  // Cut before the duplicate test, so that two keys that agree in their
  // first kMaxKeyBytes bytes can never occupy two slots.
  size_t len = strnlen(key, kMaxKeyBytes);
  uint32_t hash = hash_key(key, len);
  int bucket = find_bucket(set, key, len, hash);
  if (set->index[bucket] != 0) return;
  if (set->count >= kMaxKeys) {
    fputs("FAIL too many locale keys\n", stderr);
    count_failure();
    return;
  }
  int slot = set->count;
  memcpy(set->slots[slot], key, len);
  set->slots[slot][len] = '\0';
  set->hashes[slot] = hash;
  set->index[bucket] = (uint16_t)(slot + 1);
  set->count++;
}

int keys_contains_bytes(const key_set* set, const char* key, size_t len) {
  if (!set || !key || len > (size_t)kMaxKeyBytes) return 0;
  return set->index[find_bucket(set, key, len, hash_key(key, len))] != 0;
}

int keys_contains(const key_set* set, const char* key) {
  if (!key) return 0;
  return keys_contains_bytes(set, key, strlen(key));
}
