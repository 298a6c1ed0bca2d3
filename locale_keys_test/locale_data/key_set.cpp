#include "locale_data/key_set.h"

#include <stdio.h>
#include <string.h>

#include "failures.h"

void keys_clear(key_set* set) {
  set->count = 0;
}

void keys_add(key_set* set, const char* key) {
  if (!set || !key || !key[0]) return;
  // Cut before the duplicate test, so that two keys that agree in their
  // first kMaxKeyBytes bytes can never occupy two slots.
  char cut[kMaxKeyBytes + 1];
  size_t len = strnlen(key, kMaxKeyBytes);
  memcpy(cut, key, len);
  cut[len] = '\0';
  if (keys_contains(set, cut)) return;
  if (set->count >= kMaxKeys) {
    fputs("FAIL too many locale keys\n", stderr);
    count_failure();
    return;
  }
  memcpy(set->slots[set->count], cut, len + 1);
  set->count++;
}

int keys_contains(const key_set* set, const char* key) {
  if (!set || !key) return 0;
  for (int i = 0; i < set->count; i++) {
    if (strcmp(set->slots[i], key) == 0) return 1;
  }
  return 0;
}
