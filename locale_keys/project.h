// The project root a command works in.
#ifndef LOCALE_KEYS_PROJECT_H_
#define LOCALE_KEYS_PROJECT_H_

#include <string>
#include <vector>

#include "exit_status.h"
#include "project/project_view.h"

namespace locale_keys {

// A translation file of the project, as the test selects and names it.
struct TranslationFile {
  std::string name;  // the entry of "locales", such as "de.txt"
  std::string path;  // "locales/<name>", cut to 511 bytes as the test cuts it
};

// Lists the translation files in "locales" (the test's selection), in the
// order the listing yields them. Returns false when "locales" cannot be
// listed.
bool list_translations(std::vector<TranslationFile>* files);

// The same files in name order.
bool list_translations_by_name(std::vector<TranslationFile>* files);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_PROJECT_H_
