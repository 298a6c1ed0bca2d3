#include "check/check.h"

#include <stdio.h>

#include "findings.h"
#include "test_run.h"

#ifndef LOCALE_KEYS_VERSION
#define LOCALE_KEYS_VERSION "0"
#endif

namespace locale_keys {

namespace {

void to_writer(const finding* record, void* writer) {
  static_cast<FindingWriter*>(writer)->add(finding_from_record(*record));
}

}  // namespace

ToolInfo tool_info(const std::vector<Rule>& rules) {
  return ToolInfo{"locale_keys", LOCALE_KEYS_VERSION, rules};
}

int run_test_checks_into(FindingWriter* writer) {
  set_finding_handler(to_writer, writer);
  int reached = run_locale_key_checks();
  set_finding_handler(nullptr, nullptr);
  return reached;
}

int run_check(Format format) {
  if (format == Format::kText) {
    // The test's own printer and verdict, with its buffering.
    static char err_buffer[1 << 16];
    setvbuf(stderr, err_buffer, _IOFBF, sizeof err_buffer);
    if (!run_locale_key_checks()) return 1;
    return print_verdict();
  }
  auto writer = make_writer(format, tool_info(test_rules()), stdout, stderr);
  run_test_checks_into(writer.get());
  writer->finish();
  // Every finding of the test's checks is an error.
  return failures > 0 ? 1 : 0;
}

}  // namespace locale_keys
