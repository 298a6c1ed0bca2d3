#include "locale_keys_core/translations.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include "locale_keys_core/check_run.h"
#include "locale_keys_core/findings.h"
#include "locale_keys_core/locale_file.h"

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

void check_listed(const char*, const char* path, void* run) {
  check_locale_file(static_cast<check_run*>(run), path);
}

}  // namespace

int check_translation_files(check_run* run) {
  if (!list_translation_files(check_listed, run)) {
    report_locales_unreadable(run, kLocalesDir);
    return 0;
  }
  return 1;
}
