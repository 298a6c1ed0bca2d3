// The project root a command works in.
#ifndef LOCALE_KEYS_PROJECT_H_
#define LOCALE_KEYS_PROJECT_H_

#include <string>

namespace locale_keys {

// Exit status of a usage error, or of a project root that cannot be entered.
constexpr int kUsageError = 2;

// Makes `dir` the working directory, so that the checks see it as the
// project root. Returns false after one line on standard error
// ("locale_keys: cannot enter directory '<dir>': <reason>") when it cannot.
bool enter_project(const std::string& dir);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_PROJECT_H_
