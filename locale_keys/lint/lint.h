// `locale_keys lint`: the test's checks, and the checks that need the
// locale files' values: printf conversions, stale and repeated keys,
// "did you mean" for keys that are not English, and translations older
// than English's text (the view's judgement from the git history).
#ifndef LOCALE_KEYS_LINT_LINT_H_
#define LOCALE_KEYS_LINT_LINT_H_

#include <vector>

#include "output/writers.h"
#include "project/project_view.h"
#include "rules/finding.h"
#include "text/suggest.h"

namespace locale_keys {

// Every finding lint reports for the project of `view`, in lint's order
// and located (project/positions.h): the test's findings (a key English
// lacks with "did you mean"), then, once the checks got through, those
// that need the locale files' values. This is the one place lint's
// findings are made: the language server's diagnostics come from it too.
std::vector<Finding> lint_findings(const ProjectView& view);

// Adds "did you mean" to a finding about a key that is not English (the
// message's end and the suggestion), when `suggester` (over the English
// file's keys) has a key near it.
void add_suggestion(KeySuggester& suggester, Finding* f);

// Lints the project of `view` (the test's whole run, with its documents
// and, when it has it, the history's judgement) and writes every finding in
// `format`; in text and gnu, the history's notes come first on standard
// error. Returns the exit status: 1 with any error-level finding (or any
// warning, with `strict`), else 0.
int run_lint(const ProjectView& view, Format format, bool strict);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_LINT_LINT_H_
