// `locale_keys lint`: the test's checks, and the checks that need the
// locale files' values: printf conversions, stale and repeated keys,
// "did you mean" for keys that are not English, and translations older
// than English's text (the view's judgement from the git history).
#ifndef LOCALE_KEYS_LINT_LINT_H_
#define LOCALE_KEYS_LINT_LINT_H_

#include "output/writers.h"
#include "project/project_view.h"

namespace locale_keys {

// Lints the project of `view` (the test's whole run, with its documents
// and, when it has it, the history's judgement) and writes every finding in
// `format`; in text and gnu, the history's notes come first on standard
// error. Returns the exit status: 1 with any error-level finding (or any
// warning, with `strict`), else 0.
int run_lint(const ProjectView& view, Format format, bool strict);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_LINT_LINT_H_
