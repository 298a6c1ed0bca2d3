// `locale_keys fix`: adds the English keys translations lack, removes unused
// and stale keys, and changes nothing else.
#ifndef LOCALE_KEYS_FIX_FIX_H_
#define LOCALE_KEYS_FIX_FIX_H_

#include "fix/plan.h"
#include "project/project_view.h"

namespace locale_keys {

// Plans the fix of the project of `view` (English as the test loads it; the
// test's whole run when `actions` remove the unused keys), keeping
// the unused keys the sources may still use (fix/kept_keys.h), checks every
// file to change, then prints a unified diff (without `write`; a file
// `write` would refuse for its permissions gets a warning) or makes the
// changes. Returns the exit status: without `write`, 1 when there is
// something to change and 0 when not; with `write`, 0 once done (1 if a
// write failed); 2 when it refuses (nothing is written then).
int run_fix(const ProjectView& view, const FixActions& actions, bool write);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_FIX_FIX_H_
