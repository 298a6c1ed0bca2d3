// `locale_keys check`: the test's checks, with the findings in a chosen format.
#ifndef LOCALE_KEYS_CHECK_CHECK_H_
#define LOCALE_KEYS_CHECK_CHECK_H_

#include "output/writers.h"

namespace locale_keys {

// Runs the test's checks in the working directory (the project root) and
// writes the findings in `format`. Text is the test's own output, byte for
// byte, verdict included. Returns the exit status: 0 when there was no
// error-level finding, 1 otherwise (also when the run stopped early).
int run_check(Format format);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_CHECK_CHECK_H_
