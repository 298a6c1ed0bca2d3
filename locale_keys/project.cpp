#include "project.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "checks/translations.h"
#include "test_run.h"

namespace locale_keys {

bool enter_project(const std::string& dir) {
  if (dir.empty() || chdir(dir.c_str()) != 0) {
    const char* reason = dir.empty() ? "empty name" : strerror(errno);
    fprintf(stderr, "locale_keys: cannot enter directory '%s': %s\n", dir.c_str(), reason);
    return false;
  }
  return true;
}

bool list_translations(std::vector<TranslationFile>* files) {
  files->clear();
  DIR* dir = opendir(kLocalesDir);
  if (!dir) return false;
  while (struct dirent* entry = readdir(dir)) {
    if (!is_translation_file_name(entry->d_name)) continue;
    char path[512];
    snprintf(path, sizeof path, "%s/%s", kLocalesDir, entry->d_name);
    files->push_back({entry->d_name, path});
  }
  closedir(dir);
  return true;
}

bool list_translations_by_name(std::vector<TranslationFile>* files) {
  if (!list_translations(files)) return false;
  std::sort(files->begin(), files->end(),
            [](const TranslationFile& a, const TranslationFile& b) { return a.name < b.name; });
  return true;
}

}  // namespace locale_keys
