#include "locale_keys_core/translations.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include "checks/translation_check.h"
#include "locale_keys_core/check_run.h"
#include "locale_keys_core/findings.h"
#include "locale_keys_core/locale_file.h"
#include "scan/scan_pool.h"

int list_translation_files(translation_visitor visit, void* context) {
  DIR* dir = opendir(kLocalesDir);
  if (!dir) return 0;
  char path[kMaxPathBytes + 1];
  while (struct dirent* entry = readdir(dir)) {
    if (!is_translation_file_name(entry->d_name)) continue;
    snprintf(path, sizeof path, "%s/%s", kLocalesDir, entry->d_name);
    visit(entry->d_name, path, context);
  }
  closedir(dir);
  return 1;
}

void check_locale_file(check_run* run, const char* path) {
  const key_set* english = &run->english;
  load_locale_keys(run, path, &run->translation);
  for (int i = 0; i < english->count; i++) {
    if (!keys_contains_slot(&run->translation, english, i))
      report_missing_translation(run, path, keys_at(english, i));
  }
}

namespace {

// What the check without a set keeps of a translation's headers.
struct key_presence {
  const key_set* english;
  key_subset* present;       // the English keys the translation has
  int english_keys;          // how many
  long long other_headers;   // headers of keys English lacks, repeats counted
  int next;                  // the English slot after the last header found
};

key_add_result note_presence(void* taker, const char* key, size_t len, long long) {
  key_presence* p = static_cast<key_presence*>(taker);
  // A translation lists its keys in English's order, as a rule.
  int slot = keys_find_from_hint(p->english, key, len, p->next);
  if (slot >= 0) p->next = slot + 1;
  if (slot < 0) {
    p->other_headers++;
  } else if (!p->present->member[slot]) {
    p->present->member[slot] = kInSubset;
    p->english_keys++;
  }
  return kKeyAdded;
}

}  // namespace

int check_locale_file_without_set(const check_run* run, const char* path, const key_set* english,
                                  key_subset* present, finding_note note, void* context) {
  subset_clear(present);
  key_presence p = {english, present, 0, 0, 0};
  read_locale_file(run, path, note_presence, &p, note, context);
  // A set drops a key only once it holds kMaxKeys others; with no more
  // distinct keys than that, it would hold every key, so it would lack
  // exactly the English keys not present.
  if (p.english_keys + p.other_headers > kMaxKeys) return 0;
  for (int i = 0; i < english->count; i++) {
    if (!present->member[i]) note(context, kRuleMissingTranslation, path, 0, keys_at(english, i));
  }
  return 1;
}

namespace {

void check_listed(const char*, const char* path, void* run) {
  check_locale_file(static_cast<check_run*>(run), path);
}

void check_listed_on_pool(const char*, const char* path, void* run) {
  scan_pool_translation(static_cast<check_run*>(run), path);
}

}  // namespace

int check_translation_files(check_run* run) {
  // Files from the run's provider are asked for in listing order, on the
  // run's thread, each just before its findings (the companion keeps them
  // so); files from the disk are checked on the scan pool's workers too.
  int listed;
  if (run->provide) {
    listed = list_translation_files(check_listed, run);
  } else {
    scan_pool_begin_translations(run);
    listed = list_translation_files(check_listed_on_pool, run);
    scan_pool_end(run);
  }
  if (!listed) {
    report_locales_unreadable(run, kLocalesDir);
    return 0;
  }
  return 1;
}
