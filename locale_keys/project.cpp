#include "project.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "locale_keys_core/test_run.h"
#include "locale_keys_core/translations.h"

namespace locale_keys {

RunPtr new_run(finding_handler handler, void* context) {
  RunPtr run(check_run_new(stderr));
  if (!run) throw std::bad_alloc();
  run->sink.handler = handler;
  run->sink.context = context;
  return run;
}

bool enter_project(const std::string& dir) {
  if (dir.empty() || chdir(dir.c_str()) != 0) {
    const char* reason = dir.empty() ? "empty name" : strerror(errno);
    fprintf(stderr, "locale_keys: cannot enter directory '%s': %s\n", dir.c_str(), reason);
    return false;
  }
  return true;
}

namespace {

void add_translation(const char* name, const char* path, void* files) {
  static_cast<std::vector<TranslationFile>*>(files)->push_back({name, path});
}

}  // namespace

bool list_translations(std::vector<TranslationFile>* files) {
  files->clear();
  return list_translation_files(add_translation, files) != 0;
}

bool list_translations_by_name(std::vector<TranslationFile>* files) {
  if (!list_translations(files)) return false;
  std::sort(files->begin(), files->end(),
            [](const TranslationFile& a, const TranslationFile& b) { return a.name < b.name; });
  return true;
}

}  // namespace locale_keys
