// Fuzz target: the locale call extraction, with the input as a source file.
//
// Runs the scan in report mode, in collect mode and in both at once, and
// checks that every reported key has at most 127 bytes and is not in the
// English set, that collect mode marks only English keys, and that lines
// and keys match the plain model of the extraction in tests/.
#include <string.h>

#include <set>
#include <string>

#include "locale_keys_core/check_run.h"
#include "fuzz_input.h"
#include "reference_scan.h"
#include "scan/call_scan.h"

namespace {

const char* const kEnglish[] = {"known", "also_known",       "a", "a\\", "Known",
                                "k k",   "\xc3\xa9t\xc3\xa9"};

// The run's English set, filled once.
const key_set* English() {
  key_set* english = &FuzzRun()->english;
  if (english->count == 0) {
    for (const char* key : kEnglish) keys_add(english, key);
    keys_add(english, std::string(127, 'k').c_str());
  }
  return english;
}

std::set<std::string> Marked(const key_subset& used) {
  std::set<std::string> keys;
  for (int i = 0; i < English()->count; i++)
    if (used.member[i]) keys.insert(keys_at(English(), i));
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxFuzzInput) return 0;
  const char* path = InputFile(data, size);
  check_run* run = FuzzRun();
  key_subset& used = run->used;
  std::set<std::string> english;
  for (int i = 0; i < English()->count; i++) english.insert(keys_at(English(), i));
  ReferenceResult expected = ReferenceScan(path, english);

  // Report mode: the lines, each with a key English lacks.
  ReportCapture report;
  scan_locale_calls_in_file(run, path, kScanReport);
  std::string lines = report.Finish();
  FUZZ_CHECK(expected.report == lines, "model:\n" + expected.report + "tool:\n" + lines);
  // Each line ends in "[<key>]"; a key never holds a newline.
  const std::string marker = " locale call missing English key [";
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    FUZZ_CHECK(end != std::string::npos, lines);
    std::string line = lines.substr(start, end - start);
    size_t open = line.find(marker);
    FUZZ_CHECK(open != std::string::npos && line.back() == ']', line);
    std::string key = line.substr(open + marker.size(), line.size() - open - marker.size() - 1);
    FUZZ_CHECK(key.size() <= (size_t)kMaxKeyBytes, key);
    FUZZ_CHECK(english.count(key) == 0, key);
    start = end + 1;
  }

  // Collect mode: only English keys, and the model's.
  subset_clear(&used);
  ReportCapture quiet;
  scan_locale_calls_in_file(run, path, kScanCollect);
  FUZZ_CHECK(quiet.Finish().empty(), "collect mode printed");
  FUZZ_CHECK(Marked(used) == expected.used, "collected keys differ");

  // Both modes in one read, as the tool runs them.
  subset_clear(&used);
  ReportCapture both;
  scan_locale_calls_in_file(run, path, kScanReport | kScanCollect);
  FUZZ_CHECK(both.Finish() == lines, "both modes printed other lines");
  FUZZ_CHECK(Marked(used) == expected.used, "both modes collected other keys");
  return 0;
}
