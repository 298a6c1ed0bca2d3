// Fuzz target: the locale file loader, with the input as a locale file.
//
// Checks the loaded set's invariants (no duplicate, no empty key, keys of at
// most 127 bytes, at most 2048 keys), that the result is 0 exactly when a
// "has no value" line was printed, and that keys, lines and result match
// the plain model of the loader in tests/.
#include <string.h>

#include <set>
#include <string>

#include "fuzz_input.h"
#include "locale_keys_core/check_run.h"
#include "locale_keys_core/locale_file.h"
#include "reference_locale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxFuzzInput) return 0;
  check_run* run = FuzzRun();
  key_set& set = run->english;
  const char* path = InputFile(data, size);

  ReportCapture capture;
  int result = load_locale_keys(run, path, &set);
  std::string lines = capture.Finish();

  FUZZ_CHECK(set.count >= 0 && set.count <= kMaxKeys, lines);
  std::set<std::string> seen;
  for (int i = 0; i < set.count; i++) {
    std::string key = keys_at(&set, i);
    FUZZ_CHECK(!key.empty(), lines);
    FUZZ_CHECK(key.size() <= (size_t)kMaxKeyBytes, key);
    FUZZ_CHECK(seen.insert(key).second, "duplicate key " + key);
    FUZZ_CHECK(keys_contains(&set, key.c_str()), key);
  }
  bool no_value_line = lines.find("] has no value\n") != std::string::npos;
  FUZZ_CHECK(result == (no_value_line ? 0 : 1), lines);

  ReferenceLoad expected = ReferenceLoadLocale(path);
  FUZZ_CHECK(expected.result == result, lines);
  FUZZ_CHECK(expected.err == lines, "model:\n" + expected.err + "tool:\n" + lines);
  FUZZ_CHECK((int)expected.keys.size() == set.count, lines);
  for (int i = 0; i < set.count; i++) FUZZ_CHECK(expected.keys[i] == keys_at(&set, i), lines);
  return 0;
}
