// `locale_keys check`: the test's checks, with the findings in a chosen format.
#ifndef LOCALE_KEYS_CHECK_CHECK_H_
#define LOCALE_KEYS_CHECK_CHECK_H_

#include "output/writers.h"
#include "project/project_view.h"

namespace locale_keys {

// Writes the findings of the test's whole run in `view` in `format`. Text is
// the test's own output, byte for byte: the view printed the findings as
// it was built (ViewRequest::print_findings), and the verdict follows.
// Returns the exit status: 0 when there was no error-level finding, 1
// otherwise (also when the run stopped early).
int run_check(const ProjectView& view, Format format);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_CHECK_CHECK_H_
