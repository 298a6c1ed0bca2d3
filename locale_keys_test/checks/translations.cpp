#include "checks/translations.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include "findings.h"
#include "locale_data/locale_file.h"

int is_translation_file_name(const char* name) {
  size_t len = strlen(name);
  return len > 4 && strcmp(name + len - 4, ".txt") == 0 && strcmp(name, "en.txt") != 0 &&
         strcmp(name, "index.txt") != 0;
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

int check_translation_files(const key_set* english) {
  DIR* dir = opendir("locales");
  if (!dir) {
    report_locales_unreadable("locales");
    return 0;
  }
  char path[512];
  while (struct dirent* entry = readdir(dir)) {
    if (!is_translation_file_name(entry->d_name)) continue;
    snprintf(path, sizeof path, "locales/%s", entry->d_name);
    check_locale_file(english, path);
  }
  closedir(dir);
  return 1;
}
