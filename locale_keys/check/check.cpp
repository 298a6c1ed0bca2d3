#include "check/check.h"

#include <stdio.h>

#include "locale_keys_core/test_run.h"
#include "project/project_view.h"

namespace locale_keys {

int run_check(Format format) {
  ViewRequest request;
  request.needs = Needs::kWholeRun;
  if (format == Format::kText) {
    // The test's own printer and verdict, with its buffering.
    static char err_buffer[1 << 16];
    setvbuf(stderr, err_buffer, _IOFBF, sizeof err_buffer);
    request.print_findings = true;
    auto view = ProjectView::build(request);
    if (!view->reached()) return 1;
    return print_verdict_for(view->failures(), stdout, stderr);
  }
  auto view = ProjectView::build(request);
  auto writer = make_writer(format, tool_info(test_rules()), stdout, stderr);
  for (const Finding& f : view->findings()) writer->add(f);
  writer->finish();
  // Every finding of the test's checks is an error.
  return view->failures() > 0 ? 1 : 0;
}

}  // namespace locale_keys
