#include "check/check.h"

#include <stdio.h>

#include "locale_keys_core/findings.h"
#include "locale_keys_core/test_run.h"
#include "project.h"

namespace locale_keys {

namespace {

void to_writer(const finding* record, void* writer) {
  static_cast<FindingWriter*>(writer)->add(finding_from_record(*record));
}

}  // namespace

int run_check(Format format) {
  if (format == Format::kText) {
    // The test's own printer and verdict, with its buffering.
    static char err_buffer[1 << 16];
    setvbuf(stderr, err_buffer, _IOFBF, sizeof err_buffer);
    RunPtr run = new_run();
    if (!run_locale_key_checks(run.get())) return 1;
    return print_verdict(run.get());
  }
  auto writer = make_writer(format, tool_info(test_rules()), stdout, stderr);
  RunPtr run = new_run(to_writer, writer.get());
  run_locale_key_checks(run.get());
  writer->finish();
  // Every finding of the test's checks is an error.
  return run->failures > 0 ? 1 : 0;
}

}  // namespace locale_keys
