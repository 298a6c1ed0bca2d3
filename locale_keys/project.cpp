/*
 * Collects the project's translation files through the core's callback listing, with the caller's
 * vector passed as the untyped context; the sorted form sorts only after that listing has
 * succeeded.
 */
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

namespace {

void add_translation(const char* name, const char* path, void* files) {
  static_cast<std::vector<TranslationFile>*>(files)->push_back({name, path});
}

}  // namespace

bool list_translations(std::vector<TranslationFile>* files) {
  // The listing only appends, so a reused vector would otherwise keep files of an earlier call.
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
