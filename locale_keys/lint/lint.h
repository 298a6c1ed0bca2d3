// `locale_keys lint`: the test's checks, and the checks that need the
// locale files' values: printf conversions, stale and repeated keys, and
// "did you mean" for keys that are not English.
#ifndef LOCALE_KEYS_LINT_LINT_H_
#define LOCALE_KEYS_LINT_LINT_H_

#include "output/writers.h"

namespace locale_keys {

// Runs lint in the working directory (the project root) and writes every
// finding in `format`. Returns the exit status: 1 with any error-level
// finding (or any warning, with `strict`), else 0.
int run_lint(Format format, bool strict);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_LINT_LINT_H_
