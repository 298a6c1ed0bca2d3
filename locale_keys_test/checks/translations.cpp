#include "checks/translations.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include "findings.h"
#include "locale_data/locale_file.h"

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

void check_locale_file(const key_set* english, const char* path) {
  // One translation at a time; too large for the stack.
  static key_set translation;
  load_locale_keys(path, &translation);
  if (!english) return;
  for (int i = 0; i < english->count; i++) {
    if (!keys_contains_slot(&translation, english, i))
      report_missing_translation(path, keys_at(english, i));
  }
}

namespace {

void check_listed(const char*, const char* path, void* english) {
  check_locale_file(static_cast<const key_set*>(english), path);
}

}  // namespace

int check_translation_files(const key_set* english) {
  if (!list_translation_files(check_listed, const_cast<key_set*>(english))) {
    report_locales_unreadable(kLocalesDir);
    return 0;
  }
  return 1;
}
