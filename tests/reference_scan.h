// A plain model of the locale call extraction, for checking the real one.
//
// It reads the file with fgets into a 2048-byte buffer and scans every line
// piece once per call text with strstr, exactly as the rules read: the
// simplest form of the extraction, with none of the tool's shortcuts.
#ifndef LOCALE_KEYS_TEST_TESTS_REFERENCE_SCAN_H_
#define LOCALE_KEYS_TEST_TESTS_REFERENCE_SCAN_H_

#include <set>
#include <string>

struct ReferenceResult {
  std::string report;          // the report-mode lines, in order
  std::set<std::string> used;  // the keys collect mode adds
};

// Scans `path` against `english`, printing it as `shown` (default: `path`)
// in report lines.
ReferenceResult ReferenceScan(const std::string& path, const std::set<std::string>& english,
                              const std::string& shown = "");

#endif  // LOCALE_KEYS_TEST_TESTS_REFERENCE_SCAN_H_
