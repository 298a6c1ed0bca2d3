/*
 * Turns a finished view into output and an exit status: text gets only its verdict here, the other
 * formats pass each finding to a writer.
 */
#include "check/check.h"

#include <stdio.h>

#include "exit_status.h"
#include "locale_keys_core/test_run.h"
#include "project/project_view.h"

namespace locale_keys {

int run_check(const ProjectView& view, Format format) {
  if (format == Format::kText) {
    // A run that stopped early gets the failing status without a verdict.
    if (!view.reached()) return kExitFindings;
    return print_verdict_for(view.failures(), stdout, stderr);
  }
  auto writer = make_writer(format, tool_info(test_rules()), stdout, stderr);
  for (const Finding& f : view.findings()) writer->add(f);
  writer->finish();
  // Every finding of the test's checks is an error.
  return view.failures() > 0 ? kExitFindings : kExitOk;
}

}  // namespace locale_keys
