// The project root a command works in.
#ifndef LOCALE_KEYS_PROJECT_H_
#define LOCALE_KEYS_PROJECT_H_

#include <memory>
#include <string>
#include <vector>

#include "locale_keys_core/check_run.h"

namespace locale_keys {

// Exit status of a usage error, or of a project root that cannot be entered.
constexpr int kUsageError = 2;

// Makes `dir` the working directory, so that the checks see it as the
// project root. Returns false after one line on standard error
// ("locale_keys: cannot enter directory '<dir>': <reason>") when it cannot.
bool enter_project(const std::string& dir);

// Frees a run of the checks.
struct RunDeleter {
  void operator()(check_run* run) const { check_run_free(run); }
};

// A run of the checks that this program owns.
using RunPtr = std::unique_ptr<check_run, RunDeleter>;

// A fresh run whose findings go to `handler` with `context`, or, without a
// handler, are printed as the test prints them, on standard error. Throws
// std::bad_alloc when there is no memory for it.
RunPtr new_run(finding_handler handler = nullptr, void* context = nullptr);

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
